/*
 * Collects every text a user can read in a widget tree and checks each one for script and fit.
 * CollectTexts walks the top widget and all of its descendants. It records each non-blank text
 * with a place name, the pixels the text needs and the pixels it gets. TextFaults then reads that
 * list against the expected script and reports wrong script and overflow as separate faults.
 * HasHan serves both the script check and the tests that call it directly.
 */
#include "text_check.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace kvtest {

namespace {

// The place name is the class name, followed by the object name when one is set, for example
// "QLabel noSensorLabel".
QString Where(const QWidget* w)
{
    QString path = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        path += QLatin1Char(' ') + w->objectName();
    return path;
}

// Texts that are empty or only whitespace are dropped, so empty labels and icon-only buttons add
// no entry and can never fault.
void Add(QList<ShownText>& texts, const QWidget* w, const QString& text, int needed, int room)
{
    if (!text.trimmed().isEmpty())
        texts.append(ShownText{Where(w), text, needed, room});
}

}  // namespace

bool HasHan(const QString& text)
{
    // Covers CJK Extension A and the unified ideographs, the compatibility ideographs, and planes
    // 2. toUcs4 joins surrogate pairs, so a plane-2 character is tested whole. Full-width
    // punctuation such as "：" is not in these ranges, so a text of punctuation alone counts as not
    // Chinese.
    for (const uint c : text.toUcs4())
        if ((c >= 0x3400 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff) || (c >= 0x20000 && c <= 0x2ffff))
            return true;
    return false;
}

QList<ShownText> CollectTexts(QWidget* top)
{
    QList<ShownText> texts;
    // A menu's window title is never shown, so it is skipped. Titles get needed 0 and so are
    // checked only for script.
    if (top->isWindow() && !qobject_cast<QMenu*>(top))
        Add(texts, top, top->windowTitle(), 0, 0);
    // The top widget is checked itself, and findChildren adds every descendant, hidden ones
    // included.
    QList<QWidget*> widgets{top};
    widgets += top->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Labels laid out by Qt (message boxes) size themselves.
            const bool fixed = !label->wordWrap() && label->parentWidget() && !label->parentWidget()->layout();
            int widest = 0;
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
            Add(texts, w, label->text(), fixed ? widest : 0, label->contentsRect().width());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            const bool fixed = button->parentWidget() && !button->parentWidget()->layout();
            // Buttons follow the same rule: under a parent with no layout, the size hint's width
            // must fit the button's current width.
            Add(texts, w, button->text(), fixed ? button->sizeHint().width() : 0, button->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            // Group titles are always checked, whatever the layout: the minimum size hint's width
            // against the box's width.
            Add(texts, w, group->title(), group->minimumSizeHint().width(), group->width());
        } else if (auto* menu = qobject_cast<QMenu*>(w)) {
            // A menu marked with this property is skipped whole, including its separators and
            // every action.
            if (menu->property("untranslatedNames").toBool())
                continue;  // monitor names, as the desktop gives them
            for (const QAction* action : menu->actions())
                if (!action->isSeparator())
                    Add(texts, w, action->text(), 0, 0);
        }
    }
    return texts;
}

QStringList TextFaults(const QList<ShownText>& texts, ExpectedScript script)
{
    QStringList faults;
    for (const ShownText& t : texts) {
        const QString quoted = QStringLiteral("%1: \"%2\"").arg(t.where, t.text);
        if (script == ExpectedScript::Latin && HasHan(t.text))
            faults << QStringLiteral("untranslated (Chinese left) %1").arg(quoted);
        if (script == ExpectedScript::Chinese && !HasHan(t.text))
            faults << QStringLiteral("untranslated (no Chinese) %1").arg(quoted);
        // A single text can yield two faults, one for wrong script and one for being too wide.
        // Entries with needed 0 are never too wide.
        if (t.needed > t.room && t.needed > 0)
            faults << QStringLiteral("too wide (%1 px in %2 px) %3").arg(t.needed).arg(t.room).arg(quoted);
    }
    return faults;
}

}  // namespace kvtest
