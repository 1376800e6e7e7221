#include "server_options.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdlib>
#include <sstream>

namespace kelvora::server {

namespace {

std::optional<std::string> env(const char *name) {
    const char *value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

std::optional<int64_t> parseInt(const std::string &text) {
    try {
        size_t used = 0;
        int64_t v = std::stoll(text, &used);
        if (used != text.size())
            return std::nullopt;
        return v;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<double> parseDouble(const std::string &text) {
    try {
        size_t used = 0;
        double v = std::stod(text, &used);
        if (used != text.size())
            return std::nullopt;
        return v;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::vector<std::string> splitList(const std::string &text) {
    std::vector<std::string> out;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        std::string cleaned;
        for (char c : item) {
            if (c != ' ' && c != '.')
                cleaned.push_back(static_cast<char>(std::tolower(c)));
        }
        if (!cleaned.empty())
            out.push_back(cleaned);
    }
    return out;
}

} // namespace

bool isLoopbackHost(const std::string &host) {
    if (host == "localhost")
        return true;
    // Read as a numeric address only: a name (such as "127.example.org") is never resolved
    // here and is not loopback, whatever its first label.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool loopback = false;
    if (found->ai_family == AF_INET) {
        const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
        loopback = (ntohl(address->sin_addr.s_addr) >> 24) == 127;
    } else if (found->ai_family == AF_INET6) {
        const in6_addr &address = reinterpret_cast<const sockaddr_in6 *>(found->ai_addr)->sin6_addr;
        loopback = IN6_IS_ADDR_LOOPBACK(&address) ||
                   (IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr[12] == 127);
    }
    ::freeaddrinfo(found);
    return loopback;
}

std::string usageText() {
    return "usage: kelvora-devserver [options]\n"
           "  --host HOST              address to listen on (default 127.0.0.1)\n"
           "  --allow-remote           allow a non-loopback --host\n"
           "  --port PORT              port, 0 picks a free one (default 0)\n"
           "  --data-dir DIR           database and uploaded files (default ./kelvora-data)\n"
           "  --seed                   load the sample data into an empty database\n"
           "  --seed-user-cases        give every new user a few sample cases with sessions\n"
           "  --min-version V          configuration document: minVersion\n"
           "  --message TEXT           configuration document: message\n"
           "  --message-on-start TEXT  configuration document: messageOnStart\n"
           "  --under-construction     configuration document: isUnderConstruction true\n"
           "  --support-number NUMBER  configuration document: supportMobileNumber (default\n"
           "                           " +
           std::string(kDefaultSupportNumber) +
           ", or KELVORA_SERVER_SUPPORT_NUMBER; \"\" leaves it out)\n"
           "  --faults RATE[,SEED]     answer that share of API requests with a fault\n"
           "  --fault-delay-ms MS      length of the delay fault (default 2000)\n"
           "  --threads N              worker threads (default from the processor count)\n";
}

void applyEnvironment(ServerConfig &config) {
    if (auto v = env("KELVORA_SERVER_SUPPORT_NUMBER"))
        config.supportNumber = *v;
    if (auto v = env("KELVORA_SERVER_SECRET"))
        config.secret = *v;
    if (auto v = env("KELVORA_TOKEN_TTL_SECONDS"); v && parseInt(*v) && *parseInt(*v) > 0) {
        config.tokenTtlSeconds = *parseInt(*v);
    }
    if (auto v = env("KELVORA_TOKEN_EXTRA_CLAIM")) {
        const size_t equals = v->find('=');
        if (equals != std::string::npos && equals > 0) {
            config.tokenExtraClaimName = v->substr(0, equals);
            config.tokenExtraClaimValue = v->substr(equals + 1);
        }
    }
    if (auto v = env("KELVORA_FILE_QUOTA_MB"); v && parseInt(*v) && *parseInt(*v) >= 0) {
        config.quotaBytes = *parseInt(*v) * 1024 * 1024;
    }
    if (auto v = env("KELVORA_ALLOWED_EXTENSIONS")) {
        auto list = splitList(*v);
        if (!list.empty())
            config.allowedExtensions = list;
    }
    if (auto v = env("KELVORA_LLM_URL"))
        config.llmUrl = *v;
    if (auto v = env("KELVORA_LLM_MODEL"))
        config.llmModel = *v;
    if (auto v = env("KELVORA_LLM_KEY"))
        config.llmKey = *v;
}

ParseResult parseCommandLine(const std::vector<std::string> &args) {
    ServerConfig config;
    config.dataDir = "kelvora-data";
    applyEnvironment(config);
    ParseResult result;
    auto failWith = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            result.helpRequested = true;
            return result;
        } else if (arg == "--allow-remote") {
            config.allowRemote = true;
        } else if (arg == "--seed") {
            config.seed = true;
        } else if (arg == "--seed-user-cases") {
            config.seedUserCases = true;
        } else if (arg == "--under-construction") {
            config.underConstruction = true;
        } else if (arg == "--host" || arg == "--port" || arg == "--data-dir" ||
                   arg == "--min-version" || arg == "--message" || arg == "--message-on-start" ||
                   arg == "--support-number" || arg == "--faults" || arg == "--fault-delay-ms" ||
                   arg == "--threads") {
            auto v = value();
            if (!v)
                return failWith(arg + " needs a value");
            if (arg == "--host") {
                config.host = *v;
            } else if (arg == "--port") {
                auto port = parseInt(*v);
                if (!port || *port < 0 || *port > 65535)
                    return failWith("bad --port: " + *v);
                config.port = static_cast<int>(*port);
            } else if (arg == "--data-dir") {
                config.dataDir = *v;
            } else if (arg == "--min-version") {
                config.minVersion = *v;
            } else if (arg == "--message") {
                config.message = *v;
            } else if (arg == "--message-on-start") {
                config.messageOnStart = *v;
            } else if (arg == "--support-number") {
                config.supportNumber = *v;
            } else if (arg == "--faults") {
                const size_t comma = v->find(',');
                auto rate = parseDouble(v->substr(0, comma));
                if (!rate || *rate < 0.0 || *rate > 1.0) {
                    return failWith("bad --faults rate (0 to 1): " + *v);
                }
                config.faultRate = *rate;
                if (comma != std::string::npos) {
                    auto seed = parseInt(v->substr(comma + 1));
                    if (!seed)
                        return failWith("bad --faults seed: " + *v);
                    config.faultSeed = static_cast<uint64_t>(*seed);
                }
            } else if (arg == "--fault-delay-ms") {
                auto ms = parseInt(*v);
                if (!ms || *ms < 0 || *ms > 600000)
                    return failWith("bad --fault-delay-ms: " + *v);
                config.faultDelayMs = static_cast<int>(*ms);
            } else if (arg == "--threads") {
                auto n = parseInt(*v);
                if (!n || *n < 1 || *n > 1024)
                    return failWith("bad --threads: " + *v);
                config.threads = static_cast<int>(*n);
            }
        } else {
            return failWith("unknown option: " + arg);
        }
    }
    if (!isLoopbackHost(config.host) && !config.allowRemote) {
        return failWith("--host " + config.host + " is not a loopback address; add --allow-remote");
    }
    result.config = std::move(config);
    return result;
}

} // namespace kelvora::server
