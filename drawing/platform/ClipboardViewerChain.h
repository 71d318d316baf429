// The clipboard-viewer chain: the windows of this program that want to hear of every change
// of the clipboard's contents, each knowing only the next one. The desktop's own change signal
// (QClipboard::dataChanged, which X11 raises when any program takes the clipboard) reaches the
// first viewer as DrawClipboard; each viewer passes it on to its NextViewer. Other programs
// watch the clipboard through the display server, not through this chain.
#pragma once

namespace doodle {

class ClipboardViewer {
public:
    // The clipboard's contents changed (WM_DRAWCLIPBOARD).
    virtual void WMDrawClipboard() = 0;
    // removed leaves the chain, next followed it (WM_CHANGECBCHAIN).
    virtual void WMChangeCBChain(ClipboardViewer* removed, ClipboardViewer* next) = 0;

protected:
    ~ClipboardViewer() = default;
};

namespace clipboard {

// viewer becomes the first in the chain and is told at once of the clipboard's contents;
// returns the viewer that was first until now (the new one's NextViewer), or null.
ClipboardViewer* SetClipboardViewer(ClipboardViewer* viewer);

// Takes removed out of the chain; next is the viewer that followed it.
void ChangeClipboardChain(ClipboardViewer* removed, ClipboardViewer* next);

// Sends a chain message to viewer, when there is one.
void SendDrawClipboard(ClipboardViewer* viewer);
void SendChangeCBChain(ClipboardViewer* viewer, ClipboardViewer* removed, ClipboardViewer* next);

}  // namespace clipboard
}  // namespace doodle
