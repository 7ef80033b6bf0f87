// The command-line clients of a running kvZelmo (kvzelmo --status, --monitor,
// --lock, --unlock): they talk to it over the session bus and need no display.
#pragma once

enum class BusClientCommand { Status, StatusJson, Monitor, Lock, Unlock };

// Runs one command to its end (--monitor: until interrupted or until kvZelmo
// ends). Exit status: 0 done, 1 no kvZelmo running (or no session bus), 3
// refused by kvZelmo. Needs a QCoreApplication.
int RunBusClient(BusClientCommand command);
