/*
 * Keeps the head of the viewer chain and sends clipboard messages to that head only; passing them
 * further is up to each viewer's handlers.
 */
#include "ClipboardViewerChain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QObject>

namespace doodle::clipboard {

namespace {

ClipboardViewer* firstViewer = nullptr;

// Follows the desktop's change signal for as long as the application lives.
void listenToTheClipboard() {
    // Stays unconnected when there is no clipboard yet, so the next registration tries again; once
    // connected, further calls add no second connection.
    static QMetaObject::Connection connection;
    if (connection) return;
    if (QClipboard* board = QGuiApplication::clipboard())
        connection = QObject::connect(board, &QClipboard::changed, board, [](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard) SendDrawClipboard(firstViewer);
        });
}

}  // namespace

ClipboardViewer* SetClipboardViewer(ClipboardViewer* viewer) {
    listenToTheClipboard();
    ClipboardViewer* next = firstViewer;
    firstViewer = viewer;
    // Runs before the caller receives next, so the handler cannot yet rely on its link to the
    // following viewer.
    SendDrawClipboard(viewer);
    return next;
}

void ChangeClipboardChain(ClipboardViewer* removed, ClipboardViewer* next) {
    if (firstViewer == removed) {
        firstViewer = next;
        return;
    }
    // The head stays, so the viewer preceding removed has to relink itself to next.
    SendChangeCBChain(firstViewer, removed, next);
}

void SendDrawClipboard(ClipboardViewer* viewer) {
    if (viewer) viewer->WMDrawClipboard();
}

void SendChangeCBChain(ClipboardViewer* viewer, ClipboardViewer* removed, ClipboardViewer* next) {
    if (viewer) viewer->WMChangeCBChain(removed, next);
}

}  // namespace doodle::clipboard
