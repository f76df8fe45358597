#pragma once

#include <map>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

namespace echovane::testing
{
/** Starts the program `arguments[0]` with `arguments` through posix_spawn, with this process's
    environment where `variables` add to it or replace their namesakes, and with `files` done in
    the child first (none when null). The child's id, or -1 when it could not be started. */
inline pid_t spawnProcess (std::vector<std::string> arguments, const std::map<std::string, std::string>& variables, const posix_spawn_file_actions_t* files = nullptr)
{
    auto named = variables;

    for (auto** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry (*variable);
        const auto equals = entry.find ('=');
        named.emplace (entry.substr (0, equals), equals == std::string::npos ? std::string() : entry.substr (equals + 1));
    }

    std::vector<std::string> environment;

    for (const auto& [name, value] : named)
        environment.push_back (name + "=" + value);

    std::vector<char*> argv, envp;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    for (auto& variable : environment)
        envp.push_back (variable.data());

    argv.push_back (nullptr);
    envp.push_back (nullptr);

    pid_t child = -1;
    return posix_spawn (&child, argv[0], files, nullptr, argv.data(), envp.data()) == 0 ? child : -1;
}
} // namespace echovane::testing
