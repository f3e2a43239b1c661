/*
 * Puts a 44-byte header, its numbers low byte first on every host, in front of the samples.
 */
#include "tests/support/WaveFile.h"

namespace {

void writeLittle(std::string& out, u32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

} // namespace

std::string waveFile(u16 channels, u32 rate, u16 bits, const std::string& data)
{
    std::string f = "RIFF";
    // The RIFF size leaves out the 8 bytes up to its own end: 44 - 8 = 36.
    writeLittle(f, u32(36 + data.size()), 4);
    f += "WAVEfmt ";
    writeLittle(f, 16, 4);
    writeLittle(f, 1, 2);
    writeLittle(f, channels, 2);
    writeLittle(f, rate, 4);
    writeLittle(f, rate * channels * bits / 8, 4);
    writeLittle(f, channels * bits / 8, 2);
    writeLittle(f, bits, 2);
    f += "data";
    writeLittle(f, u32(data.size()), 4);
    return f + data;
}
