// The language choice, the translation files against the sources (the same
// lupdate run as the update_translations target), and the installed
// translators, Qt's own included.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include "input/ui_language.h"
#include "text_check.h"

namespace {

// Every zh_ locale and C map to Chinese, and every other locale in the table maps to English.
TEST(UiLanguage, ChineseForChineseAndCLocalesEnglishForEveryOther)
{
    const struct {
        const char* locale;
        UiLanguage expected;
    } cases[] = {
        {"zh_CN", UiLanguage::Chinese}, {"zh_TW", UiLanguage::Chinese}, {"zh_HK", UiLanguage::Chinese},
        {"C", UiLanguage::Chinese},     {"en_US", UiLanguage::English}, {"en_GB", UiLanguage::English},
        {"de_DE", UiLanguage::English}, {"fr_FR", UiLanguage::English}, {"ja_JP", UiLanguage::English},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UiLanguageFor(QLocale(QString::fromLatin1(c.locale))), c.expected) << c.locale;
}

// Installed translations as the program's code sees them.
TEST(UiLanguage, InstallsTheProgramsAndQtsTranslationsAndReplacesEarlierOnes)
{
    // Sources are written in Chinese, so a Chinese locale returns the source "确认" unchanged and
    // the others return "Confirm". The "&Yes" entry shows that Qt's own translations are installed
    // as well.
    const struct {
        const char* locale;
        const char* exitTitle;  // a text of the program
        const char* yes;        // one of Qt's standard buttons
    } cases[] = {
        {"en_US", "Confirm", "&Yes"},
        {"zh_CN", "确认", "是(&Y)"},
        {"de_DE", "Confirm", "&Yes"},
        {"C", "确认", "是(&Y)"},
        {"zh_TW", "确认", "是(&Y)"},
    };
    // All cases run in one process and in order, so de_DE after zh_CN must give English again.
    // That shows each install replaces the earlier translators rather than adding to them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        InstallUiLanguage(QLocale(QString::fromLatin1(c.locale)));
        EXPECT_EQ(QCoreApplication::translate("KVHomeWindow", "确认"), QString::fromUtf8(c.exitTitle));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(c.yes));
    }
    // Put back to C so the tests after this one start from the same install.
    InstallUiLanguage(QLocale::c());
}

// Terminal texts are read before any translator is installed; the locale of
// this test process is C (ctest), so they stay English.
TEST(UiLanguage, TerminalTextsStayEnglishUnderTheCLocale)
{
    // zh_CN is installed on purpose. The terminal text must still come back unchanged, so the
    // translators InstallUiLanguage installs do not reach it here.
    InstallUiLanguage(QLocale(QStringLiteral("zh_CN")));
    EXPECT_EQ(Terminal::translate("AppEntry", "DISPLAY is not set"), QStringLiteral("DISPLAY is not set"));
    InstallUiLanguage(QLocale::c());
}

TEST(UiLanguage, EnglishTextReadsTheEnglishTranslationWhateverIsInstalled)
{
    InstallUiLanguage(QLocale::c());
    // C installs Chinese, yet EnglishText still yields the English translation.
    EXPECT_EQ(EnglishText("KVHomeWindow", "确认"), QStringLiteral("Confirm"));
    // A text without translation stays as it is.
    EXPECT_EQ(EnglishText("KVHomeWindow", "no such text"), QStringLiteral("no such text"));
}

struct TsMessage {
    QString context;
    QString source;
    QString translation;
    QString type;  // "", "unfinished", "vanished", "obsolete"
};

// Tracks the current context from <name> and starts a new message at <message>. It appends that
// message when the <translation> is read, so a message with no <translation> is dropped. A file
// that will not open gives an empty list, and the caller fails on that. Parse errors are reported
// as a test failure.
QList<TsMessage> ReadTs(const QString& path)
{
    QList<TsMessage> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    TsMessage message;
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            message = TsMessage{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            message.type = xml.attributes().value(QLatin1String("type")).toString();
            message.translation = xml.readElementText();
            messages.append(message);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// For example, "%2 of %1" gives ["%1","%2"]. A translation may reorder placeholders, but one that
// is missing, extra or used a different number of times makes the lists differ.
QStringList Placeholders(const QString& text)
{
    QStringList found;
    auto it = QRegularExpression(QStringLiteral("%\\d+")).globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    return found;
}

// The lupdate runs of the build: per .ts file, lupdate's arguments.
QList<QStringList> LupdateRuns()
{
    // One line per .ts file, split on tabs: the .ts path first, then lupdate's arguments. Blank
    // lines are skipped. A missing file gives no runs, which the size check below reports.
    QList<QStringList> runs;
    QFile file(QStringLiteral(KVZELMO_LUPDATE_RUNS));
    if (file.open(QIODevice::ReadOnly))
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
            if (!line.isEmpty())
                runs << line.split(QLatin1Char('\t'));
    return runs;
}

// lupdate over the sources into a copy of each .ts file: a text added to the
// code without its translation, or a translation whose text left the code,
// fails here.
TEST(TranslationFiles, LupdateFindsEveryTextTranslatedAndNothingStale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<QStringList> runs = LupdateRuns();
    ASSERT_EQ(runs.size(), 2) << KVZELMO_LUPDATE_RUNS;
    // Taken by value because takeFirst removes the .ts path, leaving only the arguments for
    // lupdate.
    for (QStringList args : runs) {
        const QString ts = args.takeFirst();
        SCOPED_TRACE(ts.toStdString());
        // Panel texts translate into English, terminal texts into Chinese.
        const bool intoEnglish = ts.endsWith(QLatin1String("_en.ts"));
        // lupdate updates a copy in the temporary directory, so the test never changes the .ts
        // files in the sources.
        const QString copy = dir.filePath(QFileInfo(ts).fileName());
        ASSERT_TRUE(QFile::copy(ts, copy));
        QProcess lupdate;
        // Runs from the source directory so relative source paths in the arguments resolve.
        // Channels are merged so warnings on stderr appear in the output that is checked.
        lupdate.setWorkingDirectory(QStringLiteral(KVZELMO_SOURCE_DIR));
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(KVZELMO_LUPDATE), args << QStringLiteral("-ts") << copy);
        ASSERT_TRUE(lupdate.waitForFinished(120000));
        const QString output = QString::fromUtf8(lupdate.readAll());
        ASSERT_EQ(lupdate.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains(QLatin1String("warning"), Qt::CaseInsensitive)) << output.toStdString();

        const QList<TsMessage> messages = ReadTs(copy);
        EXPECT_FALSE(messages.isEmpty());
        QStringList faults;
        // Only the first matching fault is reported for each message, in this order: unfinished,
        // gone from sources, wrong script, placeholders. An English translation with Han is
        // reported as "Chinese left" even if its placeholders also differ.
        for (const TsMessage& m : messages) {
            const QString where = QStringLiteral("%1 \"%2\"").arg(m.context, m.source);
            if (m.type == QLatin1String("unfinished"))
                faults << QStringLiteral("no translation yet: ") + where;
            else if (m.type == QLatin1String("vanished") || m.type == QLatin1String("obsolete"))
                faults << QStringLiteral("no longer in the sources: ") + where;
            else if (intoEnglish && kvtest::HasHan(m.translation))
                faults << QStringLiteral("Chinese left in the English: ") + where;
            else if (!intoEnglish && !kvtest::HasHan(m.translation))
                faults << QStringLiteral("no Chinese in the translation: ") + where;
            else if (Placeholders(m.source) != Placeholders(m.translation))
                faults << QStringLiteral("placeholders differ: ") + where;
        }
        EXPECT_TRUE(faults.isEmpty())
            << faults.join(QLatin1Char('\n')).toStdString()
            << "\nRun 'cmake --build <build dir> --target update_translations', translate the new texts in "
               "translations/*.ts and commit. Panel texts are written in Chinese, terminal texts "
               "(Terminal::translate) in English.";
    }
}

// The installed desktop entry speaks both languages, with the same words as
// the autostart entry the program writes.
TEST(TranslationFiles, DesktopEntryCarriesBothLanguages)
{
    // Each line is split at its first '='. Lines with no '=' or starting with '=' are skipped, so
    // section headers drop out. A repeated key keeps its last value, since insert replaces.
    QFile file(QStringLiteral(KVZELMO_SOURCE_DIR "/packaging/kvzelmo.desktop"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QMap<QString, QString> keys;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            keys.insert(line.left(eq), line.mid(eq + 1));
    }
    EXPECT_EQ(keys.value("Name"), QStringLiteral("kvZelmo"));
    EXPECT_EQ(keys.value("Name[zh_CN]"), QStringLiteral("Zelmo 显示器方向"));
    EXPECT_EQ(keys.value("Comment[zh_CN]"), QStringLiteral("显示器随Zelmo传感器自动旋转"));
    // The English Comment must match the English translation of the Chinese comment in the
    // DesktopEntry context, which ties this file to the translation files.
    EXPECT_EQ(keys.value("Comment"), EnglishText("DesktopEntry", "显示器随Zelmo传感器自动旋转"));
}

}  // namespace

// Translators can only be installed and used while a QCoreApplication exists, so it is created
// before any test runs.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
