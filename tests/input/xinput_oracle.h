// The xinput tool as the independent judge of transformation matrices:
// `xinput map-to-output` computes what a device mapped to an output should
// carry, and `xinput list-props` reads what a device carries now.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <optional>
#include <ostream>

#include "input/touch_matrix.h"

namespace kvtest {

// Exit code of xinput with `args` against `display`; -1 if it did not run.
inline int RunXinput(const QString& display, const QStringList& args, QString* output = nullptr) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    tool.setProcessEnvironment(env);
    tool.start("xinput", args);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput());
    return tool.exitCode();
}

// The device's "Coordinate Transformation Matrix" as xinput reads it.
inline std::optional<TouchMatrix> XinputMatrix(const QString& display, const QString& device) {
    QString text;
    if (RunXinput(display, {"list-props", device}, &text) != 0)
        return std::nullopt;
    const QRegularExpression line("Coordinate Transformation Matrix \\(\\d+\\):\\s*([^\\n]*)");
    const QRegularExpressionMatch match = line.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QStringList parts = match.captured(1).split(',');
    if (parts.size() != 9)
        return std::nullopt;
    TouchMatrix matrix;
    for (int i = 0; i < 9; ++i)
        matrix[i] = parts[i].trimmed().toFloat();
    return matrix;
}

inline bool XinputSetIdentity(const QString& display, const QString& device) {
    return RunXinput(display, {"set-prop", device, "Coordinate Transformation Matrix", "1", "0", "0", "0", "1", "0",
                               "0", "0", "1"}) == 0;
}

// What `xinput map-to-output` sets for `output`, carried by `spare`: a device
// that nothing else maps during the test.
inline std::optional<TouchMatrix> OracleMatrix(const QString& display, const QString& spare, const QString& output) {
    if (RunXinput(display, {"map-to-output", spare, output}) != 0)
        return std::nullopt;
    return XinputMatrix(display, spare);
}

// xinput prints six decimals.
inline bool NearlyEqual(const std::optional<TouchMatrix>& a, const std::optional<TouchMatrix>& b) {
    if (!a || !b)
        return false;
    for (int i = 0; i < 9; ++i) {
        if (std::fabs((*a)[i] - (*b)[i]) > 1e-5f)
            return false;
    }
    return true;
}

inline std::string Describe(const std::optional<TouchMatrix>& m) {
    if (!m)
        return "none";
    std::string text;
    for (float v : *m)
        text += std::to_string(v) + " ";
    return text;
}

}  // namespace kvtest

// Waits until the device's matrix (read by xinput) equals the oracle's for
// `output` (computed afresh each time, as the layout may still settle).
#define EXPECT_DEVICE_ON_OUTPUT(display, device, spare, output)                                        \
    do {                                                                                               \
        std::optional<TouchMatrix> mine_, oracle_;                                                     \
        kvtest::WaitUntil([&] {                                                                        \
            oracle_ = kvtest::OracleMatrix(display, spare, output);                                    \
            mine_ = kvtest::XinputMatrix(display, device);                                             \
            return kvtest::NearlyEqual(mine_, oracle_);                                                \
        }, 15000);                                                                                     \
        EXPECT_TRUE(kvtest::NearlyEqual(mine_, oracle_))                                               \
            << "device " << (device) << ": " << kvtest::Describe(mine_) << "\n oracle for " << (output) \
            << ": " << kvtest::Describe(oracle_);                                                      \
    } while (0)
