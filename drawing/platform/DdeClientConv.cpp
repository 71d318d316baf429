/*
 * Carries macro commands to service handlers: a registry maps service names to handlers, OpenLink
 * fetches one into link_, and ExecuteMacro calls it. Until OpenLink has succeeded, ExecuteMacro
 * returns false and sends nothing.
 */
#include "DdeClientConv.h"

#include "ProgramManager.h"

#include <map>

namespace doodle {

namespace {

std::map<QString, DdeClientConv::Server>& servers() {
    static std::map<QString, DdeClientConv::Server> registered;
    return registered;
}

DdeClientConv::Server find(const QString& service) {
    const auto found = servers().find(service.toLower());
    return found == servers().end() ? DdeClientConv::Server() : found->second;
}

// The service applications this desktop can start, each registering its service.
void start(const QString& application) {
    if (application.compare("ProgMan.exe", Qt::CaseInsensitive) == 0)
        DdeClientConv::setServer("ProgMan", ProgramManager::server());
}

}  // namespace

void DdeClientConv::setServer(const QString& service, Server server) {
    // Names are lower-cased here and in find, so ProgMan and PROGMAN share one entry; an empty
    // server removes it.
    if (server) servers()[service.toLower()] = std::move(server);
    else servers().erase(service.toLower());
}

bool DdeClientConv::OpenLink() {
    if (link_) return true;
    link_ = find(DdeService);
    if (!link_ && !ServiceApplication.isEmpty()) {
        start(ServiceApplication);
        // start may have registered the service just now, so a second lookup can succeed.
        link_ = find(DdeService);
    }
    return Connected();
}

bool DdeClientConv::ExecuteMacro(const QByteArray& command, bool) {
    if (!link_) return false;
    QByteArray transaction = command;
    transaction.append('\0');
    return link_(transaction);
}

}  // namespace doodle
