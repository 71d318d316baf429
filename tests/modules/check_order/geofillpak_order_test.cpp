// geofillpak: (MARKER, MASK[, CONNECTIVITY]) -> MARKER reconstructed under MASK.
#include "check_order.h"

#include <limits>

namespace {

struct FillCall {
    int extraInputs = 0;
    qlClassID markerClass = qlDOUBLE_CLASS;
    qlClassID maskClass = qlDOUBLE_CLASS;
    pak::Dims maskDims = {2, 2};
    bool markerComplex = false;
    qlClassID connectivityClass = qlDOUBLE_CLASS;  // 8 when double, a 3 x 3 array of another class otherwise
    bool maskNaN = false;
    double markerFirst = 0;  // above the mask's 1 breaks marker <= mask

    pak::CallResult call() const {
        std::vector<pak::ArrayPtr> in;
        in.push_back(filled(markerClass, {2, 2}, markerFirst, markerComplex));
        pak::ArrayPtr mask = filled(maskClass, maskDims, 1, false);
        if (maskNaN) qlGetPr(mask.get())[1] = std::numeric_limits<double>::quiet_NaN();
        in.push_back(std::move(mask));
        in.push_back(connectivityClass == qlDOUBLE_CLASS ? pak::makeScalar(8)
                                                         : pak::makeNumeric(connectivityClass, {3, 3}));
        for (int i = 0; i < extraInputs; ++i) in.push_back(pak::makeScalar(8));
        return pak::call("geofillpak", raw(in));
    }

    // An array whose first element is `first` and whose others are 1, as the class can hold.
    static pak::ArrayPtr filled(qlClassID classId, const pak::Dims& dims, double first, bool complex) {
        pak::ArrayPtr a = pak::makeNumeric(classId, dims, complex);
        const int32_t n = qlGetNumberOfElements(a.get());
        for (int32_t i = 0; i < n; ++i) {
            const double v = i == 0 ? first : 1;
            switch (classId) {
                case qlDOUBLE_CLASS: qlGetPr(a.get())[i] = v; break;
                case qlUINT8_CLASS: static_cast<uint8_t*>(qlGetData(a.get()))[i] = static_cast<uint8_t>(v); break;
                case qlINT64_CLASS: static_cast<int64_t*>(qlGetData(a.get()))[i] = static_cast<int64_t>(v); break;
                default: break;  // contents not read before the class is refused
            }
        }
        return a;
    }
};

using C = FillCall;
const Check<C> tooMany{"Images:geofillpak:tooManyInputs", [](C& c) { c.extraInputs = 1; }};
const Check<C> classes{"Images:geofill:notSameClass", [](C& c) { c.markerClass = qlUINT8_CLASS; }};
const Check<C> sizes{"Images:geofill:notSameSize", [](C& c) { c.maskDims = {2, 3}; }};
const Check<C> complexMarker{"Images:geofill:expectedRealNonsparse", [](C& c) { c.markerComplex = true; }};
const Check<C> charConnectivity{"Images:neighborhood:unsupportedDataType",
                                [](C& c) { c.connectivityClass = qlCHAR_CLASS; }};
const Check<C> nan{"Images:geofill:containsNaN", [](C& c) { c.maskNaN = true; }};
const Check<C> badClass{"Images:geofill:badClass", [](C& c) { c.markerClass = c.maskClass = qlINT64_CLASS; }};
const Check<C> markerAbove{"Images:geofill:markerGreaterThanMask", [](C& c) { c.markerFirst = 5; }};

// The NaN test is made only for floating classes, so it and the class test sit in two lists.
TEST(CheckOrder, Geofillpak) {
    expectEarlierCheckReported<C>({tooMany, classes, sizes, complexMarker, charConnectivity, nan, markerAbove});
    expectEarlierCheckReported<C>({charConnectivity, badClass, markerAbove});
}

}  // namespace
