// The terminal: the program's text link to a packet node or DX cluster
// (a COM port, a TCP connection, or a pair of exchange files in a shared
// directory). A 16-line window with a 256-line scroll-back in TERMBUFF.TXT,
// an input line with history and key memories, the automatic login, and
// every received line handed to the DX cluster and the station network.
#pragma once

#include <cstdint>

#include "serial/serial.h"

// The terminal settings of INTERNAL\TERM.SET (38 bytes, little-endian words).
// comm.port in memory: 0..3 COM1..COM4, 4 FILE, 5 no connection, 6 TCP
// (stored with 2 and 4, and 3 and 5, exchanged).
struct TermSettings {
    int16_t termType = 0;  // 0 "Not used" .. 5 "DX-Spider/D-Net"
    CommSetup comm;
    int16_t bufPos = 0;    // next TERMBUFF.TXT record to write, 0..255
    int16_t keepAlive = 0; // an empty line after 5 quiet minutes
    uint8_t reserved[16] = {};
};

// The port value of the TCP link (a host and port of their own, see serial/tcplink.h).
constexpr int TERM_PORT_TCP = 6;

// 1 start in a contest run, 11 or more start stand-alone, 0 stop. A start
// returns termType, or 0 when the terminal is off or did not start.
int term_init(int how);
// The " Terminal setup " menu (1 in a contest run, 0 outside).
int term_setup(int in_run);
// The terminal window until Esc (1 stand-alone: upload and download allowed).
int term_loop(int stand_alone);
// Sends a text on the link (waitForXon for serial ports): 0 sent, -1 failed.
int term_send(const char *text, int waitForXon);
// Sends a text with the line end of the settings; 0 sent, -1 failed.
int term_send_eol(const char *text);
// The keep-alive tick; -1 resets the count.
void term_send_timer(int tick);
// Uploads a report or EDI file of a directory (a menu at row, column when
// there are several).
int term_send_file(const char *directory, int row, int column);
// The prompt recogniser: mode -1, 0 (look at a line), 1 (compare with the
// remembered call), 2 (forget it). 0 or -1.
int termPromptCall(int mode, const char *line);
// One complete line received through the exchange files.
int termLineHandler(const char *line);
// The " Communication setup " menu on the terminal's settings; 1 when changed.
int term_serial_edit();
// The key memory editor.
int term_key_edit();

// Where complete received lines go after the prompt test (in a contest run
// only): the DX cluster's receive path, the station network's, and the DX
// cluster file that takes each new prompt. A table of its own so that the
// line stream can be watched.
struct TermLineTakers {
    int (*dx_information)(const char *line, int mode);
    int (*dnet_information)(const char *line, int live);
    int (*dx_file_write)(const char *line);
};
extern TermLineTakers term_line_takers;

// Forgets the terminal's state when it is not running (tests).
void term_reset();
