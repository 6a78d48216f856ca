// A fuzz target's own run without libFuzzer, for the test suite: every
// file of the seed folders once, then a fixed number of inputs made from
// them by a fixed-seed generator (bit flips, bytes set, inserted, removed,
// a piece of another seed spliced in, the end cut off). The same inputs in
// the same order every run, so a failure is met again as it was. An input
// that stops the target is written to "crash-input" in the working folder.
//
//   <target>_run [--runs=N] [--seed=S] <seed folder>...
#include <signal.h>
#include <unistd.h>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <vector>
#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<uint8_t> currentInput;

void keepInput(int sig) {
    const int fd = ::open("crash-input", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
        if (::write(fd, currentInput.data(), currentInput.size()) < 0) {}
        ::close(fd);
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void run(const std::vector<uint8_t>& input) {
    currentInput = input;
    LLVMFuzzerTestOneInput(currentInput.data(), currentInput.size());
}

std::vector<uint8_t> mutate(std::mt19937& rng, const std::vector<std::vector<uint8_t>>& seeds) {
    const auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    std::vector<uint8_t> in = seeds[pick(seeds.size())];
    static const uint8_t edges[] = {0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff};
    const int changes = 1 + int(rng() % 4);
    for (int c = 0; c < changes; ++c) {
        switch (rng() % 7) {
        case 0:
            if (!in.empty()) in[pick(in.size())] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1:
            if (!in.empty()) in[pick(in.size())] = uint8_t(rng());
            break;
        case 2:
            if (!in.empty()) in[pick(in.size())] = edges[rng() % sizeof edges];
            break;
        case 3:
            in.insert(in.begin() + std::ptrdiff_t(pick(in.size() + 1)), uint8_t(rng()));
            break;
        case 4:
            if (!in.empty()) in.erase(in.begin() + std::ptrdiff_t(pick(in.size())));
            break;
        case 5: {
            const std::vector<uint8_t>& other = seeds[pick(seeds.size())];
            if (other.empty()) break;
            const size_t from = pick(other.size()), length = 1 + pick(other.size() - from);
            in.insert(in.begin() + std::ptrdiff_t(pick(in.size() + 1)), other.begin() + std::ptrdiff_t(from),
                      other.begin() + std::ptrdiff_t(from + length));
            break;
        }
        default:
            if (!in.empty()) in.resize(pick(in.size()));
            break;
        }
    }
    return in;
}

} // namespace

int main(int argc, char** argv) {
    long runs = 10000;
    unsigned long seed = 1;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--runs=", 0) == 0) {
            runs = std::strtol(a.c_str() + 7, nullptr, 10);
            continue;
        }
        if (a.rfind("--seed=", 0) == 0) {
            seed = std::strtoul(a.c_str() + 7, nullptr, 10);
            continue;
        }
        const QDir dir(QString::fromLocal8Bit(argv[i]));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray b = f.readAll();
            seeds.emplace_back(b.begin(), b.end());
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seed inputs\n");
        return 2;
    }
    for (int sig : {SIGILL, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGTRAP}) ::signal(sig, keepInput);
    for (const auto& s : seeds) run(s);
    std::mt19937 rng(seed);
    for (long n = 0; n < runs; ++n) run(mutate(rng, seeds));
    std::printf("%zu seeds and %ld made inputs ran\n", seeds.size(), runs);
    return 0;
}
