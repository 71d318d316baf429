// doodle_images._core: the raw entry into the host runtime. The friendly functions and the
// Dask functions are written in Python over `call`.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <chrono>
#include <string>
#include <vector>

#include "call_scope.h"
#include "from_host.h"
#include "module.h"
#include "pak.h"
#include "to_host.h"

namespace py = pybind11;

namespace {

[[noreturn]] void raiseModuleError(const std::string& identifier, const std::string& message) {
    py::object type = py::module_::import("doodle_images._errors").attr("ModuleError");
    py::object error = type(identifier, message);
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// The runtime's own refusals while converting (an array beyond 2^31-1 elements, memory) are
// module errors too.
template <typename Work>
auto withHostErrors(Work work) {
    try {
        return work();
    } catch (const ql::HostError& e) {
        raiseModuleError(e.identifier(), e.what());
    }
}

// A value that cannot be converted (text without UTF-8 form, a container holding itself or
// nested too deep) is named by its place among the call's arguments.
std::string argumentName(size_t position, const std::string& module) {
    return "argument " + std::to_string(position) + " of the call to " + module + ": ";
}

doodle::HostInputs hostInputs(const std::string& module, const py::args& args) {
    doodle::HostInputs inputs;
    size_t position = 0;
    for (py::handle a : args) {
        ++position;
        try {
            inputs.add(a);
        } catch (const py::value_error& e) {
            throw py::value_error(argumentName(position, module) + e.what());
        } catch (py::error_already_set& e) {
            if (!e.matches(PyExc_UnicodeError)) throw;
            const std::string text = argumentName(position, module) + py::str(e.value()).cast<std::string>();
            py::raise_from(e, PyExc_UnicodeError, text.c_str());
            throw py::error_already_set();
        }
    }
    return inputs;
}

// The module runs without the GIL, so other threads run Python (or other modules) meanwhile.
pak::CallResult callWithoutGil(const std::string& module, const doodle::HostInputs& inputs, int nargout) {
    py::gil_scoped_release released;
    return pak::call(module, inputs.arrays(), nargout);
}

py::object call(const std::string& module, const py::args& args, int nargout) {
    if (nargout < 0) throw py::value_error("nargout must not be negative");
    if (nargout > pak::MAX_OUTPUTS)
        throw py::value_error("nargout must be at most " + std::to_string(pak::MAX_OUTPUTS) +
                              ": no module fills more output slots");
    return withHostErrors([&]() -> py::object {
        const doodle::HostInputs inputs = hostInputs(module, args);
        pak::CallResult r = callWithoutGil(module, inputs, nargout);
        if (!r.ok) raiseModuleError(r.identifier, r.message);
        if (nargout <= 1) return doodle::fromHost(std::move(r.outputs.at(0)));
        py::list results;
        for (int k = 0; k < nargout; ++k)
            results.append(k < static_cast<int>(r.outputs.size()) ? doodle::fromHost(std::move(r.outputs[k]))
                                                                  : py::none());
        return py::tuple(results);
    });
}

// Seconds of each of `repeats` calls made from C++ on inputs converted once: what the call
// costs without Python, for the benchmark's comparison.
std::vector<double> timeCall(const std::string& module, const py::args& args, int nargout, int repeats) {
    const doodle::HostInputs inputs = withHostErrors([&] { return hostInputs(module, args); });
    std::vector<double> seconds;
    pak::CallResult r;
    {
        py::gil_scoped_release released;
        for (int i = 0; i < repeats; ++i) {
            const auto start = std::chrono::steady_clock::now();
            r = pak::call(module, inputs.arrays(), nargout);
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            if (!r.ok) break;
        }
    }
    if (!r.ok && repeats > 0) raiseModuleError(r.identifier, r.message);
    return seconds;
}

// Whether the host array made for `value` reads the NumPy array's memory in place.
bool sharesMemory(const py::array& value) {
    const doodle::HostInputs inputs =
        withHostErrors([&] { return hostInputs("shares_memory", py::make_tuple(value)); });
    return qlGetData(inputs.arrays().at(0)) == value.data();
}

}  // namespace

PYBIND11_MODULE(_core, m) {
    m.doc() = "The host runtime's call entry (see doodle_images.call).";
    m.def("call", &call, py::arg("module"), py::kw_only(), py::arg("nargout") = 1);
    m.def("time_call", &timeCall, py::arg("module"), py::kw_only(), py::arg("nargout") = 1, py::arg("repeats") = 1);
    m.def("shares_memory", &sharesMemory, "Whether the host reads this array in place, without a copy.");
    m.def(
        "live_host_arrays", [] { return py::make_tuple(ql::liveArrayCount(), ql::liveBlockCount()); },
        "Host arrays and memory blocks alive in the process.");
    m.def(
        "set_num_threads", [](int32_t n) { pak::setThreadCount(n); }, py::arg("n"));
    m.def("get_num_threads", &pak::threadCount);
    m.def("module_search_path", &pak::moduleSearchPath, "Folders searched for NAME.so, in order.");
}
