// gtest main: one private Xorg dummy server with a touchscreen and a pen of
// the inputtest driver (real XInput devices, fed by no one), for the whole
// binary. Falls back to Xvfb; tests that need the devices skip then.
#include <QTemporaryDir>

#include "test_env.h"

namespace {

QString InputDevice(const QString& name, const QString& socket, const char* type) {
    return QString("Section \"InputDevice\"\n"
                   "    Identifier \"%1\"\n"
                   "    Driver \"inputtest\"\n"
                   "    Option \"SocketPath\" \"%2\"\n"
                   "    Option \"DeviceType\" \"%3\"\n"
                   "EndSection\n")
        .arg(name, socket, QString::fromLatin1(type));
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir sockets;
    const QString config = InputDevice("Test Touchscreen", sockets.filePath("touch"), "Touch") +
                           InputDevice("Test Pen", sockets.filePath("pen"), "PointerAbsolute") +
                           "Section \"ServerLayout\"\n"
                           "    Identifier \"touchlayout\"\n"
                           "    Screen \"dummyscreen\"\n"
                           "    InputDevice \"Test Touchscreen\"\n"
                           "    InputDevice \"Test Pen\"\n"
                           "EndSection\n";
    return kvtest::RunQtTests(argc, argv, kvtest::XServer::Kind::XorgDummy, config);
}
