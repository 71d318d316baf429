// The peers that are Python libraries run through Debian's Python in the same run as our side:
// /usr/bin/python3 SCRIPT ARGUMENTS, whose output lines "name value" are the figures, by name.
// Other lines are left out; a script that cannot run gives no figures, and the comparison
// then shows no peer.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace bench {

inline std::map<std::string, double> runPeer(const std::string& script, const std::string& arguments = "") {
    std::map<std::string, double> figures;
    const std::string command = "/usr/bin/python3 " + script + " " + arguments + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return figures;
    char line[512], name[256];
    double value = 0;
    while (std::fgets(line, sizeof line, pipe.get()) != nullptr)
        if (std::sscanf(line, "%255s %lf", name, &value) == 2) figures[name] = value;
    return figures;
}

// One figure of a peer run, 0 when the peer did not give it.
inline double figure(const std::map<std::string, double>& figures, const std::string& name) {
    const auto found = figures.find(name);
    return found == figures.end() ? 0.0 : found->second;
}

}  // namespace bench
