// What the walk checks on every window, menu and dialog: each text the user
// can read is in the expected language and fits the widget that shows it.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kvtest {

enum class ExpectedScript { Chinese, Latin };

// Whether a text contains Chinese (Han) characters.
bool HasHan(const QString& text);

// One text the user reads, where it sits, and how much room it has.
struct ShownText {
    QString where;   // "KVSettingDlg/QCheckBox autoRunCheckBox"
    QString text;
    int needed = 0;  // pixels the text needs across; 0: the widget sizes itself
    int room = 0;    // pixels the widget gives it
};

// Every text of the widget and its descendants (hidden ones too: they show
// at other times): window title, labels, buttons, group titles, menu entries.
QList<ShownText> CollectTexts(QWidget* top);

// The faults in the texts: untranslated (wrong script) or too wide.
QStringList TextFaults(const QList<ShownText>& texts, ExpectedScript script);

}  // namespace kvtest
