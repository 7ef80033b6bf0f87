// Which language the program speaks, and the translators that make it so.
//
// The texts in the code are the program's Chinese texts; English comes from
// the compiled-in translation ":/i18n/kvzelmo_en.qm". Chinese locales and the
// C/POSIX locale (no locale at all) get the Chinese texts, every other locale
// English. Qt's own texts (standard buttons, line-edit menus) follow the same
// choice through Qt's translation files (Debian: qttranslations5-l10n).
#pragma once

#include <QLocale>
#include <QString>

enum class UiLanguage { Chinese, English };

// The language for a locale: Chinese for zh_* and C/POSIX, English otherwise.
UiLanguage UiLanguageFor(const QLocale& locale);

// Installs the program's and Qt's translators for the locale into the running
// application, replacing those of an earlier call, and returns the language.
// Needs a QCoreApplication. A missing Qt translation file is said once on
// stderr; the standard buttons then stay in Qt's English.
UiLanguage InstallUiLanguage(const QLocale& locale);

// The language of the last InstallUiLanguage (Chinese before any).
UiLanguage CurrentUiLanguage();

// The English text for a Chinese source text, whatever language is installed
// (for files that carry every language at once, such as desktop entries).
QString EnglishText(const char* context, const char* sourceText);

// Texts for the terminal (help, usage errors, start-up failures):
// Terminal::translate("Context", "English text") gives the text in Chinese
// under a Chinese locale and in English otherwise; under the C/POSIX locale it
// stays English, as such a terminal may not show Chinese. Needs no
// application object. (lupdate finds the texts by the name "translate".)
struct Terminal {
    static QString translate(const char* context, const char* sourceText);
};

// Where the program's compiled translations live.
inline constexpr char kEnglishTranslation[] = ":/i18n/kvzelmo_en.qm";
inline constexpr char kChineseTerminalTranslation[] = ":/i18n/kvzelmo_zh_CN.qm";
