// A conversation with a service of this desktop by name, over which command strings are
// executed, as the window talks to the shell's program manager. The services are servers in
// this process: a service application, when started, registers its service. The one known
// service application is "ProgMan.exe", our program-manager stand-in (ProgramManager.h).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace doodle {

class DdeClientConv {
public:
    enum class TDataMode { ddeAutomatic, ddeManual };
    // Carries out one execute transaction; false when the server refuses the command.
    using Server = std::function<bool(const QByteArray& command)>;

    QString DdeService;
    QString DdeTopic;
    QString ServiceApplication;
    TDataMode ConnectMode = TDataMode::ddeAutomatic;

    // Connects to DdeService; when no server answers and ServiceApplication is set, starts
    // that application and tries once more. No effect when connected. True when connected.
    bool OpenLink();
    void CloseLink() { link_ = nullptr; }
    bool Connected() const { return static_cast<bool>(link_); }
    // Sends command, with its terminating zero byte, to the server; refused (false) when no
    // conversation is open. The command is carried out before this returns, so waitFlg, which
    // asks to wait for its completion, changes nothing.
    bool ExecuteMacro(const QByteArray& command, bool waitFlg);

    // Makes server the one answering service (an empty server removes it).
    static void setServer(const QString& service, Server server);

private:
    Server link_;
};

}  // namespace doodle
