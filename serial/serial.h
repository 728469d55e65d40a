// The serial port driver: COM1 to COM4 (ports 0 to 3) as the device lines
// named in INTERNAL\COMPORTS.TXT, a 1024-byte receive ring per port fed by
// the port's reader, sending byte by byte with the driver's own XON/XOFF
// handshake, and the "Communication setup" menu.
#pragma once

#include <cstddef>
#include <cstdint>

// Communication settings: eight words, each an index into the choice list
// of the setup menu (all 0 without a settings file).
struct CommSetup {
    int16_t port = 0;       // 0..3 COM1..COM4, 4 FILE, 6 TCP (these never reach the driver)
    int16_t speed = 0;      // "1200 Bits" .. "9600 Bits"
    int16_t dataBits = 0;   // data bits - 5
    int16_t parity = 0;     // none, odd, even
    int16_t stopBits = 0;   // stop bits - 1
    int16_t handshake = 0;  // 0 not used, 1 Xon/Xoff
    int16_t eol = 0;        // 0 CRLF, 1 CR
    int16_t reserved = 0;
};

// Called on the port's reader with each received byte; it must only store.
using SerialHandler = void (*)(int port, uint8_t byte);

// Opens a port (0..3): baud, parity bits 0 / 8 (odd) / 24 (even), data bits
// 5..8, stop bits 1 or 2, handshake 0 or 1, receive handler (null: the
// default, irqTerminal). 0 when open, -1 otherwise (nothing kept).
int openSerial(int port, int baud, int parityBits, int dataBits, int stopBits, int handshake,
               SerialHandler handler);
// Stops the port's reader, closes the line and frees the port: 0, or -1
// when the port is not open.
int closeSerial(int port);
// The send of the TCP link: 0 when all count bytes went out, else -1.
using SerialSender = int (*)(const uint8_t *bytes, size_t count);
// Registers the TCP link in the driver's fifth slot (4, SERIAL_TCP of
// serial/tcplink.h), with the default receive handler and no XON/XOFF:
// getSerial, charSerial, stringSerial and serial_held then work on it.
// 0, or -1 when the slot is in use. openSerial and closeSerial stay 0..3.
int openTcpSerial(SerialSender sender);
// Frees the TCP slot (its bytes are no longer delivered): 0, or -1 when not registered.
int closeTcpSerial();
// The oldest unread byte (0..255), or -1 when none waits or the port is not open.
int getSerial(int port);
// How many more received bytes the port's ring can hold (0 when the port
// is not open).
int serial_room(int port);
// Sends one byte, first waiting out an XOFF hold when waitForXon is 1.
// 0 sent; -1 when the line did not take it, the port is not open, or a
// send is already under way.
int charSerial(int port, int byte, int waitForXon);
// Sends a zero-terminated text byte by byte; -1 at the first byte that fails.
int stringSerial(int port, const char *text, int waitForXon);
// The transmit-hold hook: flag 1 shows " DATA HOLD " and looks for Ctrl+C
// (1: the operator broke the hold, 0: keep waiting); flag 0 removes the
// indicator and returns 1.
int serial_tx_hold(int flag);
// The default receive handler: the handshake test and the store into the ring.
void irqTerminal(int port, uint8_t byte);
// 1 while the port's peer holds sending with XOFF.
int serial_held(int port);

// The "Communication setup" menu on a record (the "Port" line "TCP" is the
// port value 6; a port the operator does not change keeps its value): 1
// when a word changed, else 0.
int serial_setup(CommSetup *setup);
// Opens the COM port (0..3) the record describes (a handshake other than 0
// and 1 is stored back as 0); the " DATA HOLD " indicator goes on row.
// 0, or -1 (any other port value included).
int serial_start(CommSetup *setup, int row);
