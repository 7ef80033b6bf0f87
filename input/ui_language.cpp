#include "input/ui_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <cstdio>
#include <memory>

namespace {

UiLanguage gCurrentLanguage = UiLanguage::Chinese;
// Children of the application, so that they go with it; kept here so that a
// later call can take them out again.
QPointer<QTranslator> gProgramTranslator;
QPointer<QTranslator> gQtTranslator;

void Remove(QPointer<QTranslator>& translator)
{
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    translator = nullptr;
}

// The translator from the file, installed; null when the file cannot be read.
QTranslator* Install(const QString& file, const QString& dir = QString())
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(file, dir) && QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    return nullptr;
}

// Qt's translation of its own texts (qtbase_<name>.qm) for the language.
QTranslator* InstallQtTranslator(UiLanguage language)
{
    // One variant per language, whatever the region: the program's Chinese
    // is simplified Chinese, so Qt's buttons are too.
    const QString name = language == UiLanguage::English ? QStringLiteral("en") : QStringLiteral("zh_CN");
    const QString dir = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    if (QTranslator* translator = Install(QStringLiteral("qtbase_") + name, dir))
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
        gProgramTranslator = Install(QString::fromLatin1(kEnglishTranslation));
        if (!gProgramTranslator)  // cannot happen with the resources linked in; never silently
            std::fprintf(stderr, "kvzelmo: the English translation %s is missing\n", kEnglishTranslation);
    }
    gQtTranslator = InstallQtTranslator(language);
    gCurrentLanguage = language;
    return language;
}

UiLanguage CurrentUiLanguage()
{
    return gCurrentLanguage;
}

QString Terminal::translate(const char* context, const char* sourceText)
{
    // Loaded once; the locale does not change while the program runs.
    static const std::unique_ptr<QTranslator> chinese = []() -> std::unique_ptr<QTranslator> {
        if (QLocale::system().language() != QLocale::Chinese)
            return nullptr;
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QString::fromLatin1(kChineseTerminalTranslation)))
            return nullptr;
        return translator;
    }();
    if (chinese) {
        const QString text = chinese->translate(context, sourceText);
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(sourceText);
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
