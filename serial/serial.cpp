#include "serial/serial.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fs.h"
#include "platform/keyboard.h"
#include "platform/serialport.h"
#include "ui/menu.h"
#include "ui/window.h"
#include "util/files.h"

namespace {

constexpr int RING_SIZE = 1024;
constexpr uint16_t RING_MASK = 0x3FF;
constexpr uint8_t XON = 0x11;
constexpr uint8_t XOFF = 0x13;
constexpr uint16_t KEY_CTRL_C = 0x2E03;
constexpr int TX_READY_MS = 2000;  // how long the line may take to accept a byte

const char *const kPortsFile = "INTERNAL\\COMPORTS.TXT";

struct SerialPort {
    int fd = -1;
    std::atomic<uint16_t> readIndex{0};   // written only by the program
    std::atomic<uint16_t> writeIndex{0};  // written only by the reader
    uint8_t xonXoff = 0;
    std::atomic<uint8_t> txHeld{0};
    std::array<uint8_t, RING_SIZE> ring{};
    SerialHandler receiveHandler = nullptr;
    SerialReader *reader = nullptr;
    SerialSender sender = nullptr;  // the TCP link's send (slot SERIAL_TCP_SLOT only)
};

// Ports 0..3 are COM1..COM4; the fifth slot is the terminal's TCP link.
constexpr int SERIAL_TCP_SLOT = 4;

// Slots are written by the program only while the port's reader is not
// running (before it starts, after it has been joined).
std::array<SerialPort *, 5> serialPortTable{};

Indicator holdIndicator = [] {
    Indicator ind;
    ind.text = " DATA HOLD ";
    return ind;
}();
bool holdShown = false;
std::atomic<bool> sending{false};

// The device of a port from INTERNAL\COMPORTS.TXT, written with the usual
// devices when missing; empty when the port has no line.
std::string port_device(int port)
{
    if (!fs_exists(kPortsFile)) {
        if (!fs_is_dir("INTERNAL"))
            fs_mkdir("INTERNAL");
        int ok = file_write(kPortsFile, "COM1=/dev/ttyS0\nCOM2=/dev/ttyS1\nCOM3=/dev/ttyS2\nCOM4=/dev/ttyS3\n", 1);
        file_write(nullptr, nullptr, 0);
        if (!ok)
            return "/dev/ttyS" + std::to_string(port);
    }
    const std::string key = "COM" + std::to_string(port + 1) + "=";
    std::string device;
    char buf[256];
    for (int more = file_read(kPortsFile, buf, sizeof buf); more; more = file_read(nullptr, buf, sizeof buf)) {
        std::string line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.size() >= key.size() && line.compare(0, key.size(), key) == 0)
            device = line.substr(key.size());
    }
    return device;
}

void deliver(int port, uint8_t byte)
{
    SerialPort *p = serialPortTable[static_cast<size_t>(port)];
    if (p && p->receiveHandler)
        p->receiveHandler(port, byte);
}

SerialPort *open_port(int port)
{
    if (port < 0 || port > SERIAL_TCP_SLOT)
        return nullptr;
    return serialPortTable[static_cast<size_t>(port)];
}

// Marks a send under way for as long as it lives.
struct SendGuard {
    ~SendGuard() { sending.store(false); }
};

} // namespace

int openSerial(int port, int baud, int parityBits, int dataBits, int stopBits, int handshake,
               SerialHandler handler)
{
    if (port < 0 || port > 3 || serialPortTable[static_cast<size_t>(port)])
        return -1;
    if (baud <= 0 || dataBits < 5 || dataBits > 8 || stopBits < 1 || stopBits > 2 ||
        (parityBits != 0 && parityBits != 8 && parityBits != 24) || (handshake != 0 && handshake != 1))
        return -1;
    std::string device = port_device(port);
    if (device.empty())
        return -1;
    int parity = parityBits == 8 ? 1 : parityBits == 24 ? 2 : 0;
    int fd = serialport_open(device.c_str(), baud, dataBits, parity, stopBits);
    if (fd < 0)
        return -1;
    auto *p = new SerialPort;
    p->fd = fd;
    p->xonXoff = static_cast<uint8_t>(handshake);
    p->receiveHandler = handler ? handler : irqTerminal;
    serialPortTable[static_cast<size_t>(port)] = p;
    p->reader = serialport_start_reader(fd, port, deliver);
    if (!p->reader) {
        serialPortTable[static_cast<size_t>(port)] = nullptr;
        serialport_close(fd);
        delete p;
        return -1;
    }
    return 0;
}

int closeSerial(int port)
{
    SerialPort *p = port >= 0 && port <= 3 ? open_port(port) : nullptr;
    if (!p)
        return -1;
    serialport_stop_reader(p->reader);  // joined: nothing touches the block any more
    p->reader = nullptr;
    serialport_close(p->fd);
    serialPortTable[static_cast<size_t>(port)] = nullptr;
    delete p;
    return 0;
}

int openTcpSerial(SerialSender sender)
{
    if (!sender || serialPortTable[SERIAL_TCP_SLOT])
        return -1;
    auto *p = new SerialPort;
    p->receiveHandler = irqTerminal;
    p->sender = sender;
    serialPortTable[SERIAL_TCP_SLOT] = p;
    return 0;
}

int closeTcpSerial()
{
    SerialPort *p = serialPortTable[SERIAL_TCP_SLOT];
    if (!p)
        return -1;
    serialPortTable[SERIAL_TCP_SLOT] = nullptr;
    delete p;
    return 0;
}

void irqTerminal(int port, uint8_t byte)
{
    SerialPort *p = open_port(port);
    if (!p)
        return;
    if (p->xonXoff) {
        if (byte == XON)
            p->txHeld.store(0);
        else if (byte == XOFF)
            p->txHeld.store(1);
    }
    uint16_t w = p->writeIndex.load(std::memory_order_relaxed);
    uint16_t next = static_cast<uint16_t>((w + 1) & RING_MASK);
    if (next == p->readIndex.load(std::memory_order_acquire))
        return;  // ring full: the unread bytes stay, the newest is dropped
    p->ring[w] = byte;
    p->writeIndex.store(next, std::memory_order_release);
}

int getSerial(int port)
{
    SerialPort *p = open_port(port);
    if (!p)
        return -1;
    uint16_t r = p->readIndex.load(std::memory_order_relaxed);
    if (r == p->writeIndex.load(std::memory_order_acquire))
        return -1;
    int byte = p->ring[r];
    p->readIndex.store(static_cast<uint16_t>((r + 1) & RING_MASK), std::memory_order_release);
    return byte;
}

int serial_room(int port)
{
    SerialPort *p = open_port(port);
    if (!p)
        return 0;
    const uint16_t w = p->writeIndex.load(std::memory_order_relaxed);
    const uint16_t r = p->readIndex.load(std::memory_order_acquire);
    return static_cast<uint16_t>(r - w - 1) & RING_MASK;
}

int serial_held(int port)
{
    SerialPort *p = open_port(port);
    return p && p->txHeld.load() ? 1 : 0;
}

int serial_tx_hold(int flag)
{
    if (flag) {
        if (!holdShown) {
            sp_indicator(&holdIndicator, 1);
            holdShown = true;
        }
        // Only the keyboard itself is looked at: no key chain, timer or
        // handler runs in the middle of a send.
        if (!newBioskey(1)) {
            idle_wait(20);
            return 0;
        }
        uint16_t key = newBioskey(0);
        uint16_t shift = newBioskey(2);
        if (key != KEY_CTRL_C || (shift & ~KS_CTRL) != 0)
            return 0;
    }
    if (holdShown)
        sp_indicator(&holdIndicator, 0);
    holdShown = false;
    return 1;
}

int charSerial(int port, int byte, int waitForXon)
{
    SerialPort *p = open_port(port);
    if (!p)
        return -1;
    if (sending.exchange(true))
        return -1;  // a send asked for during a send is refused, never nested
    SendGuard guard;
    if (p->sender) {  // the TCP link: no handshake of the driver's own
        const uint8_t b = static_cast<uint8_t>(byte);
        return p->sender(&b, 1);
    }
    if (waitForXon) {
        if (p->xonXoff && p->txHeld.load()) {
            while (p->txHeld.load())
                if (serial_tx_hold(1))
                    p->txHeld.store(0);
        }
        serial_tx_hold(0);
    }
    if (!serialport_ready(p->fd, TX_READY_MS))
        return -1;
    return serialport_write(p->fd, static_cast<uint8_t>(byte));
}

int stringSerial(int port, const char *text, int waitForXon)
{
    if (SerialPort *p = open_port(port); p && p->sender) {
        // The TCP link takes the whole text in one send.
        if (!text || !*text)
            return 0;
        if (sending.exchange(true))
            return -1;
        SendGuard guard;
        return p->sender(reinterpret_cast<const uint8_t *>(text), std::strlen(text));
    }
    for (; text && *text; ++text)
        if (charSerial(port, static_cast<uint8_t>(*text), waitForXon) == -1)
            return -1;
    return 0;
}

// ------------------------------------------------ " Communication setup "

namespace {

const char *const kPorts[] = {"COM1", "COM2", "COM3", "COM4", "FILE", "TCP", nullptr};
constexpr int PORT_CHOICE_TCP = 5;  // the menu line "TCP"
constexpr int PORT_VALUE_TCP = 6;   // its port value (5 is "no connection" of older settings)

// The port value as a line of the "Port" choice; -1 (no line shown) for
// "no connection" and values that have no line.
int16_t port_choice(int16_t port)
{
    if (port >= 0 && port <= 4)
        return port;
    return port == PORT_VALUE_TCP ? PORT_CHOICE_TCP : -1;
}
const char *const kSpeeds[] = {"1200 Bits", "2400 Bits", "4800 Bits", "9600 Bits", nullptr};
const char *const kBits[] = {"5 Bit", "6 Bit", "7 Bit", "8 Bit", nullptr};
const char *const kParity[] = {"No   parity", "Odd  parity", "Even parity", nullptr};
const char *const kStop[] = {"1 Bit", "2 Bit", nullptr};
const char *const kHandshake[] = {"Not used", "Xon/Xoff", nullptr};
const char *const kEol[] = {"CRLF", "CR", nullptr};

SmChoice c_port{SmInt(), nullptr, kPorts, 0};
SmChoice c_speed{SmInt(), nullptr, kSpeeds, 0};
SmChoice c_bits{SmInt(), nullptr, kBits, 0};
SmChoice c_parity{SmInt(), nullptr, kParity, 0};
SmChoice c_stop{SmInt(), nullptr, kStop, 0};
SmChoice c_handshake{SmInt(), nullptr, kHandshake, 0};
SmChoice c_eol{SmInt(), nullptr, kEol, 0};

SmItem i_port{SM_CHOICE, "Port", "Pp", 0, &c_port};
SmItem i_speed{SM_CHOICE, "Speed", "Ss", 0, &c_speed};
SmItem i_bits{SM_CHOICE, "Bits", "Bb", 0, &c_bits};
SmItem i_parity{SM_CHOICE, "Parity", "Yy", 0, &c_parity};
SmItem i_stop{SM_CHOICE, "Stop bits", "Tt", 0, &c_stop};
SmItem i_handshake{SM_CHOICE, "Handshake", "Hh", 0, &c_handshake};
SmItem i_eol{SM_CHOICE, "EOL", "Ee", 0, &c_eol};
SmItem *const kCommItems[] = {&i_port, &i_speed, &i_bits, &i_parity, &i_stop, &i_handshake, &i_eol, nullptr};

} // namespace

int serial_setup(CommSetup *setup)
{
    const CommSetup before = *setup;
    // The menu works on the line of the port; the value changes only when
    // the operator chose another line.
    const int16_t first_choice = port_choice(setup->port);
    int16_t choice = first_choice;
    c_port.var = SmInt(&choice);
    c_speed.var = SmInt(&setup->speed);
    c_bits.var = SmInt(&setup->dataBits);
    c_parity.var = SmInt(&setup->parity);
    c_stop.var = SmInt(&setup->stopBits);
    c_handshake.var = SmInt(&setup->handshake);
    c_eol.var = SmInt(&setup->eol);
    SmMenu menu;
    menu.title = " Communication setup ";
    menu.items = kCommItems;
    sm_menu(&menu);
    c_port.var = SmInt();
    if (choice != first_choice)
        setup->port = choice == PORT_CHOICE_TCP ? PORT_VALUE_TCP : choice;
    return std::memcmp(&before, setup, sizeof before) != 0 ? 1 : 0;
}

int serial_start(CommSetup *setup, int row)
{
    if (setup->port < 0 || setup->port > 3)
        return -1;  // FILE, TCP and "no connection" are not serial lines
    int parityBits = setup->parity == 1 ? 8 : setup->parity == 2 ? 24 : 0;
    if (setup->handshake != 0 && setup->handshake != 1)
        setup->handshake = 0;
    int baud = setup->speed >= 0 && setup->speed < 4 ? std::atoi(kSpeeds[setup->speed]) : 0;
    if (openSerial(setup->port, baud, parityBits, setup->dataBits + 5, setup->stopBits + 1, setup->handshake,
                   nullptr) == -1)
        return -1;
    holdIndicator.row = static_cast<int16_t>(row);
    return 0;
}
