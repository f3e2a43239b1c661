// Reading an XML table file as large as the reader takes, most of it one attribute, through the
// table reader (the file read once, a checking pass, the record pass) against the floor: the same
// file read from disk once, straight into the parser's own buffer, and parsed once without
// handlers. The floor reads the file because the reader cannot do without it: a floor parsing bytes
// already in memory would leave out the read, its page faults and the buffer the bytes land in, all
// of them work the same job must do. A parse that rescanned the long token chunk after chunk would be
// some hundred times the floor; the reader, with its second pass, is under twice it.
#include "bench/CounterReporter.h"
#include "bench/RatioSummary.h"
#include "bench/RunBenchmarks.h"
#include "core/XmlTableReader.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string benchText;
std::string benchFile;

struct Record {
    char label[32];
    s32 size;
};

std::string makeBenchText()
{
    const std::string head = "<Table>\n<Item size=\"7\" label=\"", tail = "\"/>\n</Table>\n";
    return head + std::string(XmlTableReader::kMaxFileSize - head.size() - tail.size(), 'a') + tail;
}

std::string writeBenchFile(const std::string& text)
{
    char path[] = "/tmp/brolkhaven-xml-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return written ? path : std::string();
}

void countReads(benchmark::State& state)
{
    state.SetBytesProcessed(s64(state.iterations()) * s64(benchText.size()));
    state.counters["per_read"] = perIteration(state);
}

void readThroughTheTableReader(benchmark::State& state)
{
    static const XmlFieldDesc fields[] = {
        {"label", offsetof(Record, label), kXmlString | kXmlRelative, sizeof(Record::label), nullptr},
        {"size", offsetof(Record, size), kXmlInt32 | kXmlRelative, 0, nullptr},
        {nullptr, 0, 0, 0, nullptr},
    };
    Record record = {};
    XmlTableReader reader;
    for (auto _ : state) {
        XmlElementDesc elements[] = {
            {"Item", fields, &record, sizeof(Record), 1, nullptr, 0},
            {nullptr, nullptr, nullptr, 0, 0, nullptr, 0},
        };
        if (!loadXmlAttributeTable(reader, benchFile.c_str(), elements, nullptr) || record.size != 7) {
            state.SkipWithError(reader.errorText());
            break;
        }
        benchmark::DoNotOptimize(record);
    }
    countReads(state);
}

void parseOnceFloor(benchmark::State& state)
{
    for (auto _ : state) {
        const int fd = open(benchFile.c_str(), O_RDONLY);
        struct stat info = {};
        if (fd < 0 || fstat(fd, &info) != 0) {
            state.SkipWithError("the bench file did not open");
            break;
        }
        const std::size_t size = std::size_t(info.st_size);
        XML_Parser parser = XML_ParserCreate(nullptr);
        void* buffer = XML_GetBuffer(parser, int(size));
        const bool whole = buffer && read(fd, buffer, size) == ssize_t(size);
        close(fd);
        const bool good = whole && XML_ParseBuffer(parser, int(size), XML_TRUE) != XML_STATUS_ERROR;
        XML_ParserFree(parser);
        if (!good) {
            state.SkipWithError("the bench file did not parse");
            break;
        }
    }
    countReads(state);
}

} // namespace

BENCHMARK(readThroughTheTableReader)->Unit(benchmark::kMillisecond);
BENCHMARK(parseOnceFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchText = makeBenchText();
    benchFile = writeBenchFile(benchText);
    if (benchFile.empty())
        return 1;
    CounterReporter reporter("per_read");
    if (!runBenchmarks(argc, argv, reporter))
        return 1;
    std::remove(benchFile.c_str());
    const double reader = reporter.value("readThroughTheTableReader");
    const double floor = reporter.value("parseOnceFloor");
    if (reader > 0 && floor > 0)
        std::printf(
            "XML table read, a %.1f MiB attribute: %.2f ms per read, floor %.2f ms, ratio to floor %.2f\n",
            double(benchText.size()) / (1 << 20), reader * 1e3, floor * 1e3, reader / floor);
    if (reader > 0 && floor > 0)
        reportRatio("XML table read, a large attribute", reader / floor, 2.0);
    return 0;
}
