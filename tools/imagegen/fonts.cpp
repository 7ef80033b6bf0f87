/*
 * Registers the font file with Qt and returns its preferred family if the file has it, otherwise
 * its first family. It returns an empty string when loading fails (negative id) or the file has no
 * families.
 */
#include "fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace {
const char kFontFile[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
const char kPreferredFamily[] = "WenQuanYi Micro Hei";
} // namespace

QString loadTitleFontFamily()
{
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontFile));
    if (id < 0)
        return QString();
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.contains(QLatin1String(kPreferredFamily)))
        return QString::fromLatin1(kPreferredFamily);
    return families.isEmpty() ? QString() : families.first();
}
