// Serial lines of the operating system: a device opened raw with the
// speed and framing of the communication settings (no flow control of the
// kernel), and a reader that plays the part of the receive interrupt.
#pragma once

#include <cstdint>

// Opens a serial device raw: baud, data bits 5..8, parity 0 none / 1 odd /
// 2 even, stop bits 1 or 2. The descriptor, or -1 when the device does not
// open or does not take the settings.
int serialport_open(const char *path, int baud, int dataBits, int parity, int stopBits);
// Closes a descriptor of serialport_open.
void serialport_close(int fd);
// 1 when the line can take a byte within timeout_ms, else 0.
int serialport_ready(int fd, int timeout_ms);
// Writes one byte: 0 sent, -1 failed.
int serialport_write(int fd, uint8_t byte);

// The reader of one line: a thread that waits for received bytes and hands
// each to on_byte(port, byte) (on the reader's thread) and does nothing else.
struct SerialReader;
// Starts the reader; null when no thread could be started.
SerialReader *serialport_start_reader(int fd, int port, void (*on_byte)(int port, uint8_t byte));
// Stops the reader and waits until its thread has ended.
void serialport_stop_reader(SerialReader *reader);
