// The upload address of settings.json taken apart, and the addresses refused
// with a reason (never with the password repeated).
#include "source/upload_target.h"

#include <gtest/gtest.h>

#include "util/errors.h"

namespace tallomar {
namespace {

TEST(UploadTarget, TakesTheAddressApart) {
    using Protocol = UploadTarget::Protocol;
    const struct {
        const char* url;
        Protocol protocol;
        const char* user;
        const char* host;
        int port;
        const char* folder;
        const char* page_url;
        const char* page_command_path;
        const char* server;
    } cases[] = {
        {"sftp://radio@example.org/var/www/", Protocol::sftp, "radio", "example.org", 0, "/var/www/",
         "sftp://radio@example.org/var/www/index.html", "/var/www/index.html", "sftp://example.org:22"},
        {"SFTP://radio@example.org:2222/~/public_html", Protocol::sftp, "radio", "example.org", 2222,
         "/~/public_html/", "SFTP://radio@example.org:2222/~/public_html/index.html", "public_html/index.html",
         "sftp://example.org:2222"},
        {"ftps://web%40radio@ftp.example.org/htdocs/guide/", Protocol::ftps, "web@radio", "ftp.example.org", 0,
         "/htdocs/guide/", "ftps://web%40radio@ftp.example.org/htdocs/guide/index.html", "index.html",
         "ftps://ftp.example.org:21"},
        {"ftp://radio@[::1]:2121", Protocol::ftp, "radio", "[::1]", 2121, "/", "ftp://radio@[::1]:2121/index.html",
         "index.html", "ftp://[::1]:2121"},
        {"ftp://radio@host/my%20site/", Protocol::ftp, "radio", "host", 0, "/my%20site/",
         "ftp://radio@host/my%20site/index.html", "index.html", "ftp://host:21"},
        {"sftp://radio@host/my%20site/", Protocol::sftp, "radio", "host", 0, "/my%20site/",
         "sftp://radio@host/my%20site/index.html", "/my site/index.html", "sftp://host:22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const UploadTarget target = parse_upload_url(c.url);
        EXPECT_EQ(target.protocol, c.protocol);
        EXPECT_EQ(target.user, c.user);
        EXPECT_EQ(target.host, c.host);
        EXPECT_EQ(target.port, c.port);
        EXPECT_EQ(target.folder, c.folder);
        EXPECT_EQ(target.file_url("index.html"), c.page_url);
        EXPECT_EQ(target.command_path("index.html"), c.page_command_path);
        EXPECT_EQ(target.server(), c.server);
    }
}

TEST(UploadTarget, RefusesAddressesWithAReason) {
    const struct {
        const char* url;
        const char* message;
    } cases[] = {
        {"https://radio@example.org/", "upload_url: the address must start with sftp://, ftps:// or ftp://: "
                                       "https://radio@example.org/"},
        {"example.org/www", "upload_url: the address must start with sftp://, ftps:// or ftp://: example.org/www"},
        {"sftp://example.org/www/", "upload_url: the address names no user (user@host): sftp://example.org/www/"},
        {"sftp://radio@/www/", "upload_url: the address names no host: sftp://radio@/www/"},
        {"sftp://radio@host:0/", "upload_url: the port is not a number from 1 to 65535: sftp://radio@host:0/"},
        {"sftp://radio@host:22x/", "upload_url: the port is not a number from 1 to 65535: sftp://radio@host:22x/"},
        {"ftp://radio@host/www/?x=1", "upload_url: the address holds a query or a fragment: ftp://radio@host/www/?x=1"},
        {"ftps://radio:Secret123@host/www/",
         "upload_url: a password does not belong in settings.json; give it in TALLOMAR_UPLOAD_PASSWORD or store it "
         "with the window's \"Upload password\u2026\""},
        // A password in an address of the wrong form is not repeated either.
        {"https://root:hunter2@example.org/",
         "upload_url: the address must start with sftp://, ftps:// or ftp://: https://\u2026@example.org/"},
        {"sftp:/root:hunter2@example.org/www/",
         "upload_url: the address must start with sftp://, ftps:// or ftp://: sftp:/\u2026@example.org/www/"},
        {"root:hunter2@example.org/www/",
         "upload_url: the address must start with sftp://, ftps:// or ftp://: \u2026@example.org/www/"},
        {"ftp//root:hunter2@example.org/",
         "upload_url: the address must start with sftp://, ftps:// or ftp://: \u2026@example.org/"},
        // Characters that would end the user name, or the host part, early.
        {"sftp://radio#x@example.org/www/",
         "upload_url: the user name holds \"#\", which must be written as %23: sftp://radio#x@example.org/www/"},
        {"sftp://radio?x@example.org/www/",
         "upload_url: the user name holds \"?\", which must be written as %3F: sftp://radio?x@example.org/www/"},
        {"ftps://web@radio@ftp.example.org/",
         "upload_url: the user name holds \"@\", which must be written as %40: ftps://web@radio@ftp.example.org/"},
        {"sftp://radio@example.org#x/www/",
         "upload_url: the address holds a query or a fragment: sftp://radio@example.org#x/www/"},
        {"ftp://radio%0D%0ADELE%20index.html@host/",
         "upload_url: the user name holds a control character: ftp://radio%0D%0ADELE%20index.html@host/"},
        {"ftp://radio@host/www%0ADELE%20index.html/",
         "upload_url: the folder holds a control character: ftp://radio@host/www%0ADELE%20index.html/"},
    };
    for (const auto& c : cases) {
        try {
            parse_upload_url(c.url);
            ADD_FAILURE() << c.url;
        } catch (const ConfigurationError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos) << c.url;
        }
    }
}

// The window's fields make an address that reads back as the same parts:
// what an address cannot hold as it is goes as its escape.
TEST(UploadTarget, ComposesTheAddressOfTheFieldsAndReadsItBack) {
    using Protocol = UploadTarget::Protocol;
    const struct {
        UploadAddress address;
        std::string url;
        std::string folder;  // folder_path() of the address read back
    } cases[] = {
        {{Protocol::sftp, "radio", "www.example.org", "", "/var/www/program"}, "sftp://radio@www.example.org/var/www/program/",
         "/var/www/program/"},
        {{Protocol::ftps, "radio@example.org", "ftp.example.org", "2121", "public html/"},
         "ftps://radio%40example.org@ftp.example.org:2121/public%20html/", "/public html/"},
        {{Protocol::ftp, "a:b#c?d%e f", "host", "21", ""}, "ftp://a%3Ab%23c%3Fd%25e%20f@host:21/", "/"},
        {{Protocol::sftp, "radio", "host", "", "~/www"}, "sftp://radio@host/~/www/", "/~/www/"},
        {{Protocol::sftp, "\xD1\x80\xD0\xB0\xD0\xB4\xD0\xB8\xD0\xBE", "::1", "2222", "/\xD0\xBF/100%#?/"},
         "sftp://%D1%80%D0%B0%D0%B4%D0%B8%D0%BE@[::1]:2222/%D0%BF/100%25%23%3F/", "/\xD0\xBF/100%#?/"},
        {{Protocol::sftp, "radio", "[::1]", "", "/"}, "sftp://radio@[::1]/", "/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compose_upload_url(c.address), c.url);
        const UploadTarget target = parse_upload_url(c.url);
        EXPECT_EQ(target.protocol, c.address.protocol) << c.url;
        EXPECT_EQ(target.user, c.address.user) << c.url;
        EXPECT_EQ(target.port ? std::to_string(target.port) : "", c.address.port) << c.url;
        EXPECT_EQ(target.folder_path(), c.folder) << c.url;
    }
    // Left for the address's own checks: no user, no host.
    for (const UploadAddress& incomplete : {UploadAddress{Protocol::sftp, "", "host", "", ""},
                                            UploadAddress{Protocol::sftp, "radio", "", "", ""}})
        EXPECT_THROW(parse_upload_url(compose_upload_url(incomplete)), ConfigurationError);
}

}  // namespace
}  // namespace tallomar
