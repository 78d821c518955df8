// The simulator against the exchanges the protocol's documents and the public client
// libraries (and their test suites) use, sent byte for byte over TCP. Each table runs in
// order on one connection, so a write is seen by the reads after it.
#include "support/PlcSimulatorProcess.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <string>

namespace orvanel {
namespace {

using test::PlcSimulatorProcess;

struct Exchange {
    const char *sent; // the request without its CR
    const char *expected; // the reply without its CR LF
};

// A connection to the simulator that sends requests as they stand.
class RawLink {
public:
    explicit RawLink(quint16 port)
    {
        socket_.connectToHost(QString::fromLatin1(PlcSimulatorProcess::kHost), port);
        socket_.waitForConnected(3000);
    }

    // One request and its reply line, CR LF taken off.
    std::string ask(const char *request)
    {
        socket_.write(QByteArray(request) + '\r');
        QByteArray reply;
        const QDeadlineTimer deadline(3000);
        while (
            !reply.endsWith("\r\n") && socket_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            reply += socket_.readAll();
        return reply.endsWith("\r\n") ? reply.chopped(2).toStdString()
                                      : "no line end: " + reply.toStdString();
    }

private:
    QTcpSocket socket_;
};

class HostLinkVectors : public ::testing::Test {
protected:
    void expectExchanges(std::initializer_list<Exchange> exchanges)
    {
        for (const Exchange &exchange : exchanges)
            EXPECT_EQ(link.ask(exchange.sent), exchange.expected) << exchange.sent;
    }

    PlcSimulatorProcess simulator;
    RawLink link { simulator.port() };
};

TEST_F(HostLinkVectors, OperationAndForcedBits)
{
    expectExchanges({
        { "?K", "55" },
        { "?M", "1" },
        { "M0", "OK" },
        { "?M", "0" },
        { "M1", "OK" },
        { "?M", "1" },
        { "?E", "000" },
        { "ER", "OK" },
        { "WRT 26 03 13 22 05 09 5", "OK" },
        { "CR", "CC" },
        { "CR 01", "CC" },
        { "RD R000", "0" },
        { "ST R000", "OK" },
        { "RD R000", "1" },
        { "RS R000", "OK" },
        { "RD R000", "0" },
        { "STS R000 3", "OK" },
        { "RDS R000 4", "1 1 1 0" },
        { "RSS R000 3", "OK" },
        { "RDS R000 2", "0 0" },
        { "WR MR500 1", "OK" },
        { "RD MR500", "1" },
        { "RS MR500", "OK" },
        { "RD MR500", "0" },
        { "ST B1F", "OK" },
        { "RD B001F", "1" },
        { "RD B10.U", "32768" },
        { "MBS R000 R001 MR500 B1F", "OK" },
        { "ST R001", "OK" },
        { "MBR", "0 1 0 1" },
    });
}

// Every format on a relay and on data memory; words of relays are 16 relays from the one
// named, consecutive ones a channel apart.
TEST_F(HostLinkVectors, DataFormatsOnRelaysAndDataMemory)
{
    expectExchanges({
        { "RD R000.U", "00000" },
        { "RD R000.S", "+00000" },
        { "RD R000.D", "0000000000" },
        { "RD R000.L", "+0000000000" },
        { "RD R000.H", "0000" },
        { "WR DM100.U 1234", "OK" },
        { "RD DM100.U", "01234" },
        { "RD DM100", "01234" },
        { "WRS DM100.U 3 100 200 300", "OK" },
        { "RDS DM100.U 3", "00100 00200 00300" },
        { "WRE DM100.U 2 7 8", "OK" },
        { "RDE DM100.U 3", "00007 00008 00300" },
        { "RD DM100.D", "0000524295" },
        { "RD DM100.H", "0007" },
        { "WR DM100.S -1234", "OK" },
        { "RD DM100.S", "-01234" },
        { "RD DM100.U", "64302" },
        { "RD DM100.H", "FB2E" },
        { "WR DM102.H 1a", "OK" },
        { "RD DM102", "00026" },
        { "WR DM200.L -2", "OK" },
        { "RD DM200.L", "-0000000002" },
        { "RD DM200.D", "4294967294" },
        { "RDS DM200.U 2", "65534 65535" },
        { "WRS DM300.D 2 65536 4294967295", "OK" },
        { "RDS DM300.U 4", "00000 00001 65535 65535" },
        { "WR R1000.U 32769", "OK" },
        { "RDS R1000 16", "1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1" },
        { "RDS R1000.H 2", "8001 0000" },
        { "WR R2000.D 65537", "OK" },
        { "RDS R2000.U 2", "00001 00001" },
    });
}

// An unaligned word is the 16 relays from the one named on, across the channel's end, as
// another public server of the protocol reads it.
TEST_F(HostLinkVectors, AnUnalignedWordRunsOnIntoTheNextChannel)
{
    expectExchanges({
        { "ST R1001", "OK" },
        { "ST R1100", "OK" },
        { "RD R1001.U", "32769" },
        { "RD R1000.U", "00002" },
        { "RDS R1015 2", "0 1" },
        { "RD R1008.H", "0100" },
    });
}

// E0 for a device the simulator or the model lacks, or a number past its last; E1 for a
// request it cannot carry out.
TEST_F(HostLinkVectors, WhatItRefuses)
{
    expectExchanges({
        { "RD EM0", "E0" },
        { "RD X100", "E0" },
        { "RD R1016", "E0" },
        { "RD R199916", "E0" },
        { "RD R200000", "E0" },
        { "RD DM65535", "E0" },
        { "RD DM65534.D", "E0" },
        { "RDS DM65530.U 6", "E0" },
        { "RD B8000", "E0" },
        { "ST DM0", "E0" },
        { "MBS R0 DM0", "E0" },
        { "RD DM0.X", "E1" },
        { "RD", "E1" },
        { "RD  R0", "E1" },
        { "RDS DM0.U 0", "E1" },
        { "RDS DM0.U 1001", "E1" },
        { "RDS DM0.D 501", "E1" },
        { "WR DM0.U 65536", "E1" },
        { "WR DM0.S 32768", "E1" },
        { "WR DM0.H 10000", "E1" },
        { "WR R0 2", "E1" },
        { "WRS DM0.U 2 1", "E1" },
        { "ST R0.U", "E1" },
        { "STS R0 17", "E1" },
        { "MBR", "E1" },
        { "WRT 26 13 01 00 00 00 0", "E1" },
        { "CR 100", "E1" },
        { "rd R0", "E1" },
        { "XX", "E1" },
    });
    // A refused write changes nothing.
    expectExchanges({ { "WRS DM0.U 2 1 65536", "E1" }, { "RD DM0", "00000" } });
}

struct ModelRanges {
    const char *model;
    std::initializer_list<Exchange> exchanges;
};

// Each model's last device of each family answers; the next one is E0.
TEST(HostLinkModelRanges, EachModelServesItsOwnDevices)
{
    const ModelRanges kModels[] = {
        { "128", // KV Nano
            { { "RD R59915", "0" }, { "RD R60000", "E0" }, { "RD MR59915", "0" }, { "RD MR60000", "E0" },
                { "RD LR19915", "0" }, { "RD LR20000", "E0" }, { "RD CR8915", "0" }, { "RD CR9000", "E0" },
                { "RD B1FFF", "0" }, { "RD B2000", "E0" }, { "RD DM32767", "00000" }, { "RD DM32768", "E0" },
                { "RDS R0.H 600", "" }, { "RDS R0.H 601", "E0" } } },
        { "53", // KV-5500
            { { "RD R99915", "0" }, { "RD R100000", "E0" }, { "RD MR99915", "0" }, { "RD MR100000", "E0" },
                { "RD CR3915", "0" }, { "RD CR4000", "E0" }, { "RD B3FFF", "0" }, { "RD B4000", "E0" },
                { "RD DM65534", "00000" }, { "RD DM65535", "E0" } } },
        { "62", // KV-X500, as a KV-7000
            { { "RD R199915", "0" }, { "RD R200000", "E0" }, { "RD MR399915", "0" }, { "RD MR400000", "E0" },
                { "RD LR99915", "0" }, { "RD LR100000", "E0" }, { "RD CR7915", "0" }, { "RD CR8000", "E0" },
                { "RD B7FFF", "0" }, { "RD B8000", "E0" } } },
    };
    for (const ModelRanges &model : kModels) {
        PlcSimulatorProcess simulator({ "--model", model.model });
        RawLink link(simulator.port());
        for (const Exchange &exchange : model.exchanges) {
            // An empty expectation: a reply of words, checked only for not being refused.
            const std::string line = link.ask(exchange.sent);
            if (*exchange.expected == '\0')
                EXPECT_FALSE(line.starts_with('E')) << model.model << ": " << exchange.sent;
            else
                EXPECT_EQ(line, exchange.expected) << model.model << ": " << exchange.sent;
        }
    }
}

} // namespace
} // namespace orvanel
