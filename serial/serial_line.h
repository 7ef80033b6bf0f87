// Line set-up and byte moving for a sensor's serial device: raw mode, 9600 8N1,
// reads that wait at most 15 s for the first byte. Nothing here prints:
// failures are returned as results with errno set (EINVAL for a setting the
// table does not know), for the caller to report with the port's name.
// Nothing here throws or keeps state.
#pragma once

#include <cstdint>

// Applies a rate from the 13-entry table (2000000 down to 2400). A rate not in
// the table changes nothing. Result 0, or 1 when tcsetattr refused the speed.
int set_speed(int fd, int speed);

// Raw mode with the given data bits (7 or 8), parity letter (n, o, e, s in
// either case), stop bits (1 or 2) and RTS/CTS when flowCtrl is non-zero;
// VTIME 150, VMIN 0. Result 0, or -1 on any failure.
int set_Parity(int fd, int databits, int parity, int stopbits, int flowCtrl);

// Canonical input with the same read timing. Result 0, or -1.
int serial_set_line_input(int fd);

// Reads at most size - 1 bytes and puts a 0 byte after them. Result: the
// count (0 at the read timeout), or -1.
int serial_read(int fd, uint8_t* buf, int size);

// One write call; its result is passed on unchanged, partial writes included.
int serial_write(int fd, const uint8_t* data, int length);

// Opens the device as a port session would and closes it again at once, to
// test access. Result 0, or the errno of the failed open.
int serial_try_open(const char* path);

// One nanosleep; an interrupted sleep is not resumed.
void sleep_us(int us);
