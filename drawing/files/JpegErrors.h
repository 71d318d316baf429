// What JPEG reading and writing share: libjpeg's fatal errors and data-losing warnings turned
// into a jump back to the step that called libjpeg, and the error text the user sees.
#pragma once

#include "PictureError.h"

#include <QString>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace doodle::jpeg {

// libjpeg reports a fatal error by calling error_exit, which must not return. We jump back to
// the guard that started the step; the frames skipped are libjpeg's and our plain callbacks,
// none of which owns anything with a destructor.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    // Set by a check of our own that stops the decoder; the message then says why.
    QString refusal;
};

// Warnings that mean pixels were lost or invented: a truncated or corrupt file would otherwise
// decode "successfully" with grey or garbage rows, and a progression out of order refines
// coefficients that were never sent. Warnings about odd but harmless headers (unusual scan
// parameters, extra bytes between markers) still let the picture through.
inline bool losesData(int code) {
    switch (code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_ARITH_BAD_CODE:
        case JWRN_MUST_RESYNC:
        case JWRN_BOGUS_PROGRESSION: return true;
        default: return false;
    }
}

extern "C" inline void leaveOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

extern "C" inline void filterMessage(j_common_ptr info, int level) {
    if (level < 0 && losesData(info->err->msg_code)) leaveOnError(info);
    // Other warnings and trace messages are not the user's concern; libjpeg would print them.
}

extern "C" inline void discardOutput(j_common_ptr) {}

inline void install(ErrorManager& errors) {
    jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveOnError;
    errors.base.emit_message = filterMessage;
    errors.base.output_message = discardOutput;
}

inline PictureError jpegError(int code) { return PictureError(QString("JPEG error #%1").arg(code)); }

// Runs one libjpeg step under the error guard; false when libjpeg gave up. setjmp keeps this
// function out of line, and step must hold nothing that needs destroying.
template <class Step>
bool guarded(ErrorManager& errors, Step&& step) {
    if (setjmp(errors.jump)) return false;
    step();
    return true;
}

// The error for the step that failed: our own refusal when there was one, else libjpeg's code.
inline PictureError failure(const ErrorManager& errors) {
    return errors.refusal.isEmpty() ? jpegError(errors.base.msg_code) : PictureError(errors.refusal);
}

}  // namespace doodle::jpeg
