#include "util/ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <memory>

namespace {

UiLanguage gCurrentLanguage = UiLanguage::Chinese;
// Owned here so that a later call can take them out again.
std::unique_ptr<QTranslator> gProgramTranslator;
std::unique_ptr<QTranslator> gQtTranslator;

void Remove(std::unique_ptr<QTranslator>& translator)
{
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
    translator.reset();
}

// Qt's translation of its own texts (qtbase_<name>.qm) for the language.
std::unique_ptr<QTranslator> LoadQtTranslator(UiLanguage language)
{
    // One variant per language, whatever the region: the program's Chinese
    // is simplified Chinese, so Qt's buttons are too.
    const QString name = language == UiLanguage::English ? QStringLiteral("en") : QStringLiteral("zh_CN");
    const QString dir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_") + name, dir))
        return translator;
    // English is Qt's own language: its buttons read right without the file.
    if (language == UiLanguage::Chinese) {
        static bool said = false;
        if (!said)
            std::fprintf(stderr,
                         "kvzelmo: Qt's Chinese translation (qtbase_zh_CN.qm in %s) is missing; standard "
                         "buttons stay in English (install qttranslations5-l10n)\n",
                         qPrintable(dir));
        said = true;
    }
    return nullptr;
}

}  // namespace

UiLanguage UiLanguageFor(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Chinese:
    case QLocale::C:
    case QLocale::AnyLanguage:
        return UiLanguage::Chinese;
    default:
        return UiLanguage::English;
    }
}

UiLanguage InstallUiLanguage(const QLocale& locale)
{
    Remove(gProgramTranslator);
    Remove(gQtTranslator);
    const UiLanguage language = UiLanguageFor(locale);
    if (language == UiLanguage::English) {
        gProgramTranslator = std::make_unique<QTranslator>();
        if (gProgramTranslator->load(QString::fromLatin1(kEnglishTranslation))) {
            QCoreApplication::installTranslator(gProgramTranslator.get());
        } else {  // cannot happen with the resources linked in; never silently
            std::fprintf(stderr, "kvzelmo: the English translation %s is missing\n", kEnglishTranslation);
            gProgramTranslator.reset();
        }
    }
    gQtTranslator = LoadQtTranslator(language);
    if (gQtTranslator)
        QCoreApplication::installTranslator(gQtTranslator.get());
    gCurrentLanguage = language;
    return language;
}

UiLanguage CurrentUiLanguage()
{
    return gCurrentLanguage;
}

QString EnglishText(const char* context, const char* sourceText)
{
    QTranslator translator;
    if (translator.load(QString::fromLatin1(kEnglishTranslation))) {
        const QString text = translator.translate(context, sourceText);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(sourceText);
}
