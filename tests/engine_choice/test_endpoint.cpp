#include "engine_choice/endpoint.h"

#include <gtest/gtest.h>

namespace {

using engine_choice::Protocol;

struct EndpointCase {
    const char* typed;
    std::uint16_t port;
    Protocol protocol;
    const char* host;
    std::uint16_t expectedPort;
};

TEST(Endpoint, SchemeChoosesProtocolAndDefaultPort)
{
    const EndpointCase cases[] = {
        {"files.example.org", 21, Protocol::Ftp, "files.example.org", 21},
        {"files.example.org", 0, Protocol::Ftp, "files.example.org", 21},
        {"files.example.org", 2121, Protocol::Ftp, "files.example.org", 2121},
        {"ftp://files.example.org", 21, Protocol::Ftp, "files.example.org", 21},
        {"FTPES://files.example.org", 21, Protocol::FtpExplicitTls, "files.example.org", 21},
        {"ftps://files.example.org", 21, Protocol::FtpImplicitTls, "files.example.org", 990},
        {"ftps://files.example.org", 0, Protocol::FtpImplicitTls, "files.example.org", 990},
        {"ftps://files.example.org", 9990, Protocol::FtpImplicitTls, "files.example.org", 9990},
        {"sftp://files.example.org", 21, Protocol::Sftp, "files.example.org", 22},
        {"sftp://files.example.org", 2222, Protocol::Sftp, "files.example.org", 2222},
        {"files.example.org", 22, Protocol::Sftp, "files.example.org", 22},
        {"ftp://files.example.org/pub/", 21, Protocol::Ftp, "files.example.org", 21},
        {"sftp://[::1]", 0, Protocol::Sftp, "::1", 22},
        {"::1", 21, Protocol::Ftp, "::1", 21},
        // Only a whole scheme counts: a host merely starting with its letters is a host.
        {"ftpserver", 21, Protocol::Ftp, "ftpserver", 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " port " + std::to_string(c.port));
        const auto endpoint = engine_choice::parseEndpoint(c.typed, c.port);
        EXPECT_EQ(endpoint.protocol, c.protocol);
        EXPECT_EQ(endpoint.host, c.host);
        EXPECT_EQ(endpoint.port, c.expectedPort);
    }
}

} // namespace

namespace {

struct PastedCase {
    const char* typed;
    std::uint16_t field;
    const char* host;
    std::uint16_t port;
    const char* user;
    const char* path;
    bool hadPassword;
    const char* keptField;  // what the Host field keeps
};

TEST(Endpoint, APastedAddressGivesItsUserPortAndFolderAndNeverItsPassword)
{
    const PastedCase cases[] = {
        {"sftp://ann@web.example.org:2222/srv/www", 0, "web.example.org", 2222, "ann", "/srv/www", false, "sftp://web.example.org"},
        {"ftp://bob:pa%3Ass@files.example.org:2121/pub", 21, "files.example.org", 2121, "bob", "/pub", true, "ftp://files.example.org"},
        {"ann@web.example.org", 22, "web.example.org", 22, "ann", "", false, "web.example.org"},
        {"sftp://ann%40corp@[::1]:2200/", 0, "::1", 2200, "ann@corp", "/", false, "sftp://[::1]"},
        {"sftp://web/My%20Files", 0, "web", 22, "", "/My Files", false, "sftp://web"},
        {"ftp://host:99999/", 21, "host", 21, "", "/", false, "ftp://host"},
        {"files.example.org", 21, "files.example.org", 21, "", "", false, "files.example.org"},
        {"::1", 21, "::1", 21, "", "", false, "::1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto endpoint = engine_choice::parseEndpoint(c.typed, c.field);
        EXPECT_EQ(endpoint.host, c.host);
        EXPECT_EQ(endpoint.port, c.port);
        EXPECT_EQ(endpoint.user, c.user);
        EXPECT_EQ(endpoint.path, c.path);
        EXPECT_EQ(endpoint.hadPassword, c.hadPassword);
        EXPECT_EQ(engine_choice::hostFieldOf(c.typed), c.keptField);
    }
}

} // namespace
