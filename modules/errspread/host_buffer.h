// A zero-filled block of host memory that is given back when it goes out of scope, on the
// normal path and when an error unwinds the call alike.
#pragma once

#include <cstddef>

#include "errspread_args.h"
#include "host_interface.h"

template <typename T>
class HostBuffer {
public:
    explicit HostBuffer(size_t count) : data_(static_cast<T*>(qlCalloc(count, sizeof(T)))) {
        if (data_ == nullptr) failErrspread("outOfMemory", "Out of memory.");
    }
    ~HostBuffer() { release(); }
    HostBuffer(const HostBuffer&) = delete;
    HostBuffer& operator=(const HostBuffer&) = delete;

    T* get() const { return data_; }
    void release() {
        qlFree(data_);
        data_ = nullptr;
    }

private:
    T* data_;
};
