// bench_files: writes many small JPEG files (copies of one sample) into a folder, faster than a shell loop.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// bench_files <sample> <folder> <count> <prefix> <extension>: <folder>/<prefix>000000<extension> and on.
int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: bench_files <sample> <folder> <count> <prefix> <extension>\n");
        return 2;
    }
    std::ifstream sampleFile(argv[1], std::ios::binary);
    const std::string sample{std::istreambuf_iterator<char>(sampleFile), std::istreambuf_iterator<char>()};
    const std::filesystem::path folder = argv[2];
    const long count = std::strtol(argv[3], nullptr, 10);
    std::filesystem::create_directories(folder);
    for (long i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%06ld%s", argv[4], i, argv[5]);
        const std::string path = (folder / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, sample.data(), sample.size()) != static_cast<ssize_t>(sample.size())) {
            std::perror(path.c_str());
            return 1;
        }
        ::close(fd);
    }
    return 0;
}
