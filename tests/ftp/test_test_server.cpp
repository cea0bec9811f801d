// Checks the test FTP server itself, with curl as an independent client, so a
// failing engine test can be trusted to point at the engine.

#include "support/test_ftp_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct CurlResult {
    int exitCode = -1;
    std::string output;
};

// Runs curl against the server; stdout is captured, the exit code kept.
CurlResult curl(const TestFtpServer& server, const std::string& path, const std::string& extra = {})
{
    const std::string command = "curl -s --max-time 60 " + extra + " 'ftp://test:secret@127.0.0.1:"
                                + std::to_string(server.port()) + path + "'";
    CurlResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool logHas(const TestFtpServer& server, const std::string& line)
{
    const auto log = server.commandLog();
    return std::find(log.begin(), log.end(), line) != log.end();
}

bool portAcceptsConnections(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

} // namespace

TEST(TestFtpServer, servesWrittenFilesAndLogsEachCommandWithPasswordMasked)
{
    TestFtpServer server;
    ASSERT_GT(server.port(), 0);
    server.writeFile("a b.txt", "hello\n");
    server.makeFolder("sub/deeper");
    server.writePatternFile("sub/data.bin", 300000);

    const auto listing = curl(server, "/");
    ASSERT_EQ(listing.exitCode, 0);
    EXPECT_NE(listing.output.find("a b.txt"), std::string::npos) << listing.output;
    EXPECT_NE(listing.output.find("sub"), std::string::npos);

    const auto download = curl(server, "/sub/data.bin");
    ASSERT_EQ(download.exitCode, 0);
    EXPECT_EQ(download.output, patternBytes(300000));

    EXPECT_TRUE(logHas(server, "USER test"));
    EXPECT_TRUE(logHas(server, "PASS ******"));
    EXPECT_TRUE(logHas(server, "RETR data.bin") || logHas(server, "RETR /sub/data.bin"));
    for (const auto& line : server.commandLog())
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST(TestFtpServer, uploadsLandInTheRootAndReadBackExactly)
{
    TestFtpServer server;
    const std::string source = server.root() + "/../upload-source.bin";
    {
        FILE* out = std::fopen(source.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const std::string bytes = patternBytes(70000);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
    ASSERT_EQ(curl(server, "/up.bin", "-T '" + source + "'").exitCode, 0);
    ASSERT_TRUE(server.exists("up.bin"));
    EXPECT_EQ(server.readFile("/up.bin"), patternBytes(70000));
    EXPECT_FALSE(server.exists("missing.bin"));
}

TEST(TestFtpServer, patternIsRepeatableAndNotTrivial)
{
    const std::string bytes = patternBytes(8192);
    EXPECT_EQ(bytes, patternBytes(8192));
    EXPECT_EQ(patternBytes(100), bytes.substr(0, 100));
    EXPECT_NE(bytes.substr(0, 1024), bytes.substr(1024, 1024));
    EXPECT_NE(bytes.substr(0, 4096), bytes.substr(4096, 4096));
    std::set<unsigned char> values(bytes.begin(), bytes.end());
    EXPECT_EQ(values.size(), 256u);
    EXPECT_TRUE(patternBytes(0).empty());
}

TEST(TestFtpServer, stopsAndCleansUpWhenDestroyedEvenWhenStartedManyTimes)
{
    for (int i = 0; i < 4; ++i) {
        std::string root;
        int port = 0;
        {
            TestFtpServer server;
            root = server.root();
            port = server.port();
            ASSERT_TRUE(std::filesystem::is_directory(root));
            ASSERT_TRUE(portAcceptsConnections(port));
        }
        EXPECT_FALSE(std::filesystem::exists(root));
        EXPECT_FALSE(portAcceptsConnections(port));
    }
    // Every server process was reaped: no child is left, not even a zombie.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(TestFtpServer, unknownOptionFailsLoudlyInsteadOfHanging)
{
    try {
        TestFtpServer server({"--no-such-option"});
        FAIL() << "a server with a bad option started";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("did not start"), std::string::npos) << error.what();
    }
}

TEST(TestFtpServer, faultOptionsChangeWhatAClientSees)
{
    {
        TestFtpServer server({"--cut-after", "1000"});
        server.writePatternFile("big.bin", 50000);
        const auto cut = curl(server, "/big.bin");
        EXPECT_NE(cut.exitCode, 0);
        EXPECT_EQ(cut.output, patternBytes(1000));
    }
    {
        TestFtpServer server({"--refuse-retr", "no.txt"});
        server.writeFile("no.txt", "x");
        server.writeFile("yes.txt", "y");
        EXPECT_NE(curl(server, "/no.txt").exitCode, 0);
        EXPECT_EQ(curl(server, "/yes.txt").output, "y");
    }
    {
        TestFtpServer server({"--initial-dir", "/pub"});
        server.writeFile("pub/inside.txt", "in");
        EXPECT_TRUE(server.exists("pub"));
        EXPECT_NE(curl(server, "/").output.find("inside.txt"), std::string::npos);
    }
    {
        // curl, like our client, ignores the address in the PASV reply.
        TestFtpServer server({"--foreign-pasv"});
        server.writeFile("f.txt", "foreign");
        EXPECT_EQ(curl(server, "/f.txt").output, "foreign");
        EXPECT_TRUE(logHas(server, "PASV"));
    }
    {
        TestFtpServer server({"--fail-stor-after", "4096"});
        const std::string source = server.root() + "/../stor-source.bin";
        FILE* out = std::fopen(source.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        const std::string bytes = patternBytes(3000000);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        EXPECT_NE(curl(server, "/part.bin", "-T '" + source + "'").exitCode, 0);
        EXPECT_EQ(server.readFile("part.bin"), patternBytes(4096));
    }
    {
        TestFtpServer plain;
        EXPECT_EQ(curl(plain, "/", "-X MLSD").exitCode, 0);
        TestFtpServer server({"--no-mlst"});
        EXPECT_NE(curl(server, "/", "-X MLSD").exitCode, 0);
        EXPECT_EQ(curl(server, "/", "-X LIST").exitCode, 0);
    }
    {
        // The client must give up on its own; the server stops after 16 MiB.
        TestFtpServer server({"--endless-line", "PWD"});
        EXPECT_NE(curl(server, "/").exitCode, 0);
        EXPECT_TRUE(logHas(server, "PWD"));
    }
    {
        TestFtpServer server({"--reply-file", "DELE:b.txt=550"});
        server.writeFile("b.txt", "b");
        server.writeFile("c.txt", "c");
        EXPECT_NE(curl(server, "/", "-Q 'DELE b.txt'").exitCode, 0);
        EXPECT_EQ(curl(server, "/", "-Q 'DELE c.txt'").exitCode, 0);
        EXPECT_TRUE(server.exists("b.txt"));
        EXPECT_FALSE(server.exists("c.txt"));
    }
}

TEST(TestFtpServer, faultsStillApplyUnderTheRateLimit)
{
    TestFtpServer server({"--rate", "50", "--cut-after", "1000", "--fail-stor-after", "4096"});
    server.writePatternFile("big.bin", 50000);
    const auto cut = curl(server, "/big.bin");
    EXPECT_NE(cut.exitCode, 0);
    EXPECT_EQ(cut.output, patternBytes(1000));

    const std::string source = server.root() + "/../stor-source.bin";
    FILE* out = std::fopen(source.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string bytes = patternBytes(300000);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    EXPECT_NE(curl(server, "/part.bin", "-T '" + source + "'").exitCode, 0);
    EXPECT_EQ(server.readFile("part.bin"), patternBytes(4096));
}
