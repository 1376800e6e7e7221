#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvora::server {

// The support number of the configuration document unless an option or setting replaces it.
inline constexpr const char *kDefaultSupportNumber = "02100000000";

// Everything the server is configured with: command-line options, environment settings and, for
// tests, the hooks that replace the clock and the one-time-code channel.
struct ServerConfig {
    std::string host = "127.0.0.1";
    int port = 0;
    bool allowRemote = false;
    std::filesystem::path dataDir;
    bool seed = false;
    // Every new user starts with a few sample cases that have court sessions in the coming days.
    bool seedUserCases = false;

    // The configuration document.
    std::optional<std::string> minVersion;
    std::optional<std::string> message;
    std::optional<std::string> messageOnStart;
    bool underConstruction = false;
    // The support telephone number the client calls; empty leaves it out of the document.
    std::string supportNumber = kDefaultSupportNumber;

    // Deliberate faults on API requests.
    double faultRate = 0.0;
    uint64_t faultSeed = 1;
    int faultDelayMs = 2000;

    // Token signing secret; when empty one is generated and kept in the database.
    std::string secret;
    int64_t tokenTtlSeconds = 30LL * 24 * 3600;
    // "NAME=VALUE": one more text claim in every issued token (a marker for leak tests).
    std::string tokenExtraClaimName;
    std::string tokenExtraClaimValue;
    int64_t quotaBytes = 50LL * 1024 * 1024;
    std::vector<std::string> allowedExtensions = {"pdf", "jpg", "jpeg", "png", "webp", "gif"};

    // Optional chat-completions endpoint for AI answers.
    std::string llmUrl;
    std::string llmModel;
    std::string llmKey;
    int llmTimeoutSeconds = 60;

    int threads = 0; // 0: chosen from the number of processors
    // From its first byte, a request's line and headers must arrive within this time.
    int headDeadlineMs = 10000;

    // Where each one-time code goes (the stand-in for SMS); default prints "otp PHONE CODE".
    std::function<void(const std::string &phone, const std::string &code)> otpSink;
    // Seconds since the Unix epoch; tests move time forward with it.
    std::function<int64_t()> clock;
};

struct ParseResult {
    std::optional<ServerConfig> config;
    std::string error; // set when config is empty
    bool helpRequested = false;
};

std::string usageText();

// Reads the command line (argv without the program name) over settings from the environment.
ParseResult parseCommandLine(const std::vector<std::string> &args);

// Applies the KELVORA_* environment settings to a configuration.
void applyEnvironment(ServerConfig &config);

// "localhost", or an address (not a name) within 127.0.0.0/8 or ::1, also in IPv4-mapped form.
bool isLoopbackHost(const std::string &host);

} // namespace kelvora::server
