// Every module, called many times with random arguments of every class, shape and count, either
// returns a result or reports its own error: no crash, no stray exception, no memory left
// behind (strict mode), no read outside an argument (the sanitizer build runs this too).
// Arguments are mostly plausible with one disturbed, so the calls reach past the first checks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "call_scope.h"
#include "module_test.h"

namespace {

using pak::ArrayPtr;
using pak::Dims;

// Everything random in a call comes from one seeded generator, so a failing round is reached again
// by replaying the rounds before it. The standard leaves the algorithms of its distributions open,
// so another standard library may give other arguments for the same seed.
class Arguments {
public:
    explicit Arguments(uint32_t seed) : rng_(seed) {}

    // Gives 0 to n - 1, ready for use as an index. n must be at least 1, because an empty range is
    // not allowed for the distribution.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    // Both bounds are inclusive and both start at 0, so an empty dimension list and sizes of 0
    // turn up regularly.
    Dims shape(int maxDims = 4, int maxSize = 5) {
        Dims d(static_cast<size_t>(below(maxDims + 1)));
        for (int32_t& s : d) s = below(maxSize + 1);
        return d;
    }

    // Random bytes, with the floating classes drawn from small integers, fractions, NaN and Inf.
    ArrayPtr numeric(qlClassID id, const Dims& dims, bool complex = false) {
        ArrayPtr a = pak::makeNumeric(id, dims, complex);
        fill(a.get(), qlGetData(a.get()));
        if (complex) fill(a.get(), qlGetImagData(a.get()));
        return a;
    }

    ArrayPtr scalar(double lo, double hi) {
        // About four values in five are whole numbers, since floor rounds down: scalar(-2, 70)
        // then gives -2 to 69. The others keep their fraction.
        return pak::makeScalar(chance(0.8) ? std::floor(uniform(lo, hi)) : uniform(lo, hi));
    }

    // Anything at all: every class, sparse, complex, cells, structs and text.
    ArrayPtr anything() {
        static const qlClassID numericClasses[] = {qlLOGICAL_CLASS, qlCHAR_CLASS,   qlDOUBLE_CLASS, qlSINGLE_CLASS,
                                                   qlINT8_CLASS,    qlUINT8_CLASS,  qlINT16_CLASS,  qlUINT16_CLASS,
                                                   qlINT32_CLASS,   qlUINT32_CLASS, qlINT64_CLASS,  qlUINT64_CLASS};
        // Each of the five special kinds has one chance in eight; the other three fall to default,
        // a plain array of a random class.
        switch (below(8)) {
            case 0: return pak::makeSparse(below(4), below(4), chance(0.5) ? qlDOUBLE_CLASS : qlLOGICAL_CLASS);
            case 1: return numeric(chance(0.5) ? qlDOUBLE_CLASS : qlSINGLE_CLASS, shape(), true);
            // Complex arrays are drawn only in the two floating classes.
            case 2: {
                std::vector<ArrayPtr> items;
                for (int i = below(4); i > 0; --i) items.push_back(numeric(qlUINT8_CLASS, shape(2, 3)));
                return pak::makeCell(std::move(items));
            }
            case 3: {
                const char* names[] = {"a"};
                // Kept in a variable because data() must stay valid during the call below. The
                // field of the struct array is left unset.
                const Dims dims = shape(2, 2);
                return ArrayPtr(qlCreateStructArray(static_cast<int32_t>(dims.size()), dims.data(), 1, names));
            }
            // Both words mean something to a module, the first as a method for dilerode and the
            // second as an output class for blendsumc, so a swapped argument can still be
            // accepted.
            case 4: return pak::makeString(chance(0.5) ? "dilate_gray_flat" : "uint8");
            default: return numeric(numericClasses[below(12)], shape());
        }
    }

private:
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }

    // The block is passed separately from its array so that the same code fills the real and the
    // imaginary part; class and element count come from the array.
    void fill(const qlArray* a, void* data) {
        const size_t n = static_cast<size_t>(qlGetNumberOfElements(a));
        if (qlIsDouble(a) || qlIsSingle(a)) {
            for (size_t i = 0; i < n; ++i) {
                const double v = floatingValue();
                if (qlIsDouble(a)) static_cast<double*>(data)[i] = v;
                else static_cast<float*>(data)[i] = static_cast<float>(v);
            }
        } else if (qlIsLogical(a)) {
            // Logical elements are limited to 0 and 1 and must not reach the byte filling below,
            // which writes other values.
            for (size_t i = 0; i < n; ++i) static_cast<uint8_t*>(data)[i] = static_cast<uint8_t>(below(2));
        } else {
            auto* bytes = static_cast<unsigned char*>(data);
            // Fills by bytes, so one loop serves char and every integer width. About half of the
            // bytes are drawn from 0 and 1, which makes small values and ties common in the 8-bit
            // classes.
            for (size_t i = 0; i < n * static_cast<size_t>(qlGetElementSize(a)); ++i)
                bytes[i] = static_cast<unsigned char>(chance(0.5) ? below(2) : below(256));
        }
    }

    double floatingValue() {
        // Of ten draws, one on average is NaN, one is infinite, two are fractions and six are 0 or
        // 1, so many arrays still look like ordinary input.
        switch (below(10)) {
            case 0: return std::nan("");
            case 1: return chance(0.5) ? qlGetInf() : -qlGetInf();
            case 2: return uniform(-3, 3);
            case 3: return uniform(0, 1);
            default: return below(2);
        }
    }

    // Shared by all helpers: one extra draw anywhere changes every argument that follows.
    std::mt19937 rng_;
};

using Builder = std::function<std::vector<ArrayPtr>(Arguments&)>;

std::vector<ArrayPtr> dilerodeArguments(Arguments& g) {
    static const char* methods[] = {"dilate_binary",       "erode_binary",      "dilate_binary_packed",
                                    "erode_binary_packed", "dilate_gray_flat",  "erode_gray_flat",
                                    "dilate_gray_nonflat", "erode_gray_nonflat"};
    static const qlClassID images[] = {qlLOGICAL_CLASS, qlUINT32_CLASS, qlUINT8_CLASS, qlDOUBLE_CLASS,
                                       qlINT16_CLASS,   qlSINGLE_CLASS, qlINT64_CLASS, qlUINT16_CLASS};
    std::vector<ArrayPtr> args;
    args.push_back(pak::makeString(methods[g.below(8)]));
    args.push_back(g.numeric(images[g.below(8)], g.shape(4, 6)));
    // Three in ten masks are a single row of 1 to 7 elements; the others have up to three
    // dimensions and may be empty.
    const Dims mask = g.chance(0.3) ? Dims{1, g.below(7) + 1} : g.shape(3, 3);
    // One call in five gives the neighbourhood as a scalar, with a scalar after it in place of the
    // height array.
    if (g.chance(0.2)) {
        static const double connectivities[] = {0, 1, 4, 6, 8, 18, 26};
        args.push_back(pak::makeScalar(connectivities[g.below(7)]));
        args.push_back(pak::makeScalar(g.below(3)));
    } else {
        ArrayPtr domain = pak::makeNumeric(qlDOUBLE_CLASS, mask);
        auto* d = static_cast<double*>(qlGetData(domain.get()));
        // Written directly and not through numeric(), so the domain holds only 0 and 1 and no NaN
        // or infinity.
        for (int32_t i = 0; i < qlGetNumberOfElements(domain.get()); ++i) d[i] = g.below(2);
        args.push_back(std::move(domain));
        // Has the dimensions of the domain, but its values may include NaN and infinity.
        args.push_back(g.numeric(qlDOUBLE_CLASS, mask));
    }
    if (g.chance(0.6)) args.push_back(g.scalar(-2, 70));
    return args;
}

// Marker and mask share class and size but their values are drawn independently, so nothing keeps
// the marker below the mask and the value checks are exercised too.
std::vector<ArrayPtr> geofillpakArguments(Arguments& g) {
    static const qlClassID classes[] = {qlLOGICAL_CLASS, qlUINT8_CLASS, qlINT8_CLASS,   qlDOUBLE_CLASS,
                                        qlSINGLE_CLASS,  qlINT32_CLASS, qlUINT16_CLASS, qlINT64_CLASS};
    const qlClassID id = classes[g.below(8)];
    const Dims dims = g.shape(4, 6);
    std::vector<ArrayPtr> args;
    args.push_back(g.numeric(id, dims));
    args.push_back(g.numeric(id, dims));
    if (g.chance(0.5)) {
        // The last two, 3 and 4.5, are not among the scalars that geofillpak accepts; the others
        // are.
        static const double connectivities[] = {0, 1, 4, 6, 8, 18, 26, 3, 4.5};
        args.push_back(g.chance(0.5) ? pak::makeScalar(connectivities[g.below(9)])
                                     : g.numeric(qlLOGICAL_CLASS, g.shape(3, 3)));
    }
    return args;
}

std::vector<ArrayPtr> blendsumcArguments(Arguments& g) {
    static const qlClassID classes[] = {qlUINT8_CLASS,  qlINT16_CLASS,   qlUINT32_CLASS, qlDOUBLE_CLASS,
                                        qlSINGLE_CLASS, qlLOGICAL_CLASS, qlINT64_CLASS,  qlINT8_CLASS};
    static const char* outputs[] = {"uint8", "int8", "uint16", "int16", "uint32", "int32", "single", "double", "int64"};
    const qlClassID id = classes[g.below(8)];
    const Dims dims = g.shape(3, 5);
    const int count = g.below(4) + 1;
    std::vector<ArrayPtr> images;
    // Each image keeps the common size nine times in ten, so with four images about two cells in
    // three, 0.9 to the fourth, agree by design.
    for (int i = 0; i < count; ++i) images.push_back(g.numeric(id, g.chance(0.9) ? dims : g.shape(3, 5)));
    std::vector<ArrayPtr> args;
    args.push_back(pak::makeCell(std::move(images)));
    // Half of the time there is one weight more than there are images.
    args.push_back(g.numeric(qlDOUBLE_CLASS, {1, count + g.below(2)}));
    if (g.chance(0.6)) args.push_back(pak::makeString(outputs[g.below(9)]));
    return args;
}

std::vector<ArrayPtr> errspreadArguments(Arguments& g) {
    std::vector<ArrayPtr> args;
    const int32_t rows = g.below(5), cols = g.below(5);
    args.push_back(g.numeric(qlUINT8_CLASS, g.chance(0.5) ? Dims{rows, cols, 3} : Dims{rows, cols}));
    // The colour map has 1 to 300 rows, and one time in ten it has two columns instead of three.
    ArrayPtr map = pak::makeNumeric(qlDOUBLE_CLASS, {g.below(300) + 1, g.chance(0.9) ? 3 : 2});
    auto* m = static_cast<double*>(qlGetData(map.get()));
    // Dividing by 999 makes both ends reachable: 0 gives 0.0 and 999 gives 1.0.
    for (int32_t i = 0; i < qlGetNumberOfElements(map.get()); ++i) m[i] = g.below(1000) / 999.0;
    args.push_back(std::move(map));
    args.push_back(g.scalar(-1, 7));  // Qm: larger cells tables cost gigabytes, legitimately
    args.push_back(g.scalar(-1, 12));
    return args;
}

std::vector<ArrayPtr> stripWeightCoreArguments(Arguments& g) {
    const Dims image = g.shape(3, 6);
    // The number of rows, which bounds the indices below; an image without dimensions counts as
    // one row.
    const int32_t M = image.empty() ? 1 : image[0];
    const int32_t P = g.below(6), Q = g.below(6);
    std::vector<ArrayPtr> args;
    args.push_back(g.numeric(qlDOUBLE_CLASS, image, g.chance(0.3)));
    args.push_back(g.numeric(qlDOUBLE_CLASS, {P, Q}));
    ArrayPtr indices = pak::makeNumeric(qlINT32_CLASS, {P, Q});
    auto* idx = static_cast<int32_t*>(qlGetData(indices.get()));
    // Nineteen in twenty indices lie in 0 to M - 1, the others in -5 to 14. An image with no rows
    // needs the replacement by 1, because below() cannot take 0.
    for (int32_t i = 0; i < P * Q; ++i) idx[i] = g.chance(0.95) ? g.below(M > 0 ? M : 1) : g.below(20) - 5;
    args.push_back(std::move(indices));
    return args;
}

// Plausible resampler inputs, each relation kept most of the time and broken now and then.
std::vector<ArrayPtr> axiswarpArguments(Arguments& g) {
    static const qlClassID classes[] = {qlLOGICAL_CLASS, qlUINT8_CLASS, qlINT8_CLASS,   qlDOUBLE_CLASS,
                                        qlSINGLE_CLASS,  qlINT32_CLASS, qlUINT32_CLASS, qlINT64_CLASS};
    static const char* pads[] = {"fill", "bound", "replicate", "circular", "symmetric", "wrap"};
    // Turns a list of sizes or axes into a 1xN double row vector.
    auto vector = [](const Dims& v) {
        ArrayPtr a = pak::makeNumeric(qlDOUBLE_CLASS, {1, static_cast<int32_t>(v.size())});
        for (size_t i = 0; i < v.size(); ++i) static_cast<double*>(qlGetData(a.get()))[i] = v[i];
        return a;
    };
    const Dims sizeA = g.shape(3, 4);
    // Between 1 and the number of dimensions, or 0 when there are none, so it does not exceed the
    // length of sizeA.
    const int32_t numTransform = sizeA.empty() ? 0 : 1 + g.below(static_cast<int>(sizeA.size()));
    Dims axesA;
    // Axes are numbered from 1; one in twenty is drawn from -1 to 3 instead, which may repeat an
    // axis or name none.
    for (int32_t i = 0; i < numTransform; ++i) axesA.push_back(g.chance(0.95) ? i + 1 : g.below(5) - 1);
    Dims sizeB = sizeA;
    // Only the transformed axes get a new size, 0 to 3; the others keep the size they have in
    // sizeA.
    for (int32_t i = 0; i < numTransform && i < static_cast<int32_t>(sizeB.size()); ++i) sizeB[i] = g.below(4);
    if (g.chance(0.2)) sizeB.push_back(g.below(3));
    // In range because sizeB starts as a copy of sizeA and only grows. With two transformed axes
    // and sizeB = {2,3} the coordinate array is 2x3x2, the last size being one coordinate per
    // transformed axis.
    Dims mDims(sizeB.begin(), sizeB.begin() + numTransform);
    mDims.push_back(g.chance(0.9) ? numTransform : g.below(3));

    std::vector<ArrayPtr> args;
    const qlClassID source = classes[g.below(8)];
    args.push_back(
        g.numeric(source, g.chance(0.9) ? sizeA : g.shape(3, 4), source != qlLOGICAL_CLASS && g.chance(0.2)));
    ArrayPtr m = g.numeric(qlDOUBLE_CLASS, mDims);
    auto* coords = static_cast<double*>(qlGetData(m.get()));
    // Four in five coordinates are quarters from -1.5 to 6.25, which fall both inside and outside
    // an image of at most 4 per side. The rest keep the values from numeric(), NaN and infinity
    // among them.
    for (int32_t i = 0; i < qlGetNumberOfElements(m.get()); ++i)
        if (g.chance(0.8)) coords[i] = g.below(8) - 1.5 + g.below(4) * 0.25;
    args.push_back(std::move(m));
    args.push_back(vector(axesA));
    args.push_back(vector(axesA));
    args.push_back(vector(sizeA));
    args.push_back(vector(sizeB));
    args.push_back(g.chance(0.5) ? pak::makeNumeric(qlDOUBLE_CLASS, {0, 0}) : g.scalar(-5, 300));
    std::vector<ArrayPtr> kernel;
    kernel.push_back(g.scalar(-1, 3));
    kernel.push_back(g.numeric(qlDOUBLE_CLASS, {1, g.below(4) + 1}));
    const char* names[] = {"K"};
    const int32_t one[2] = {1, 1};
    ArrayPtr rdata(qlCreateStructArray(2, one, 1, names));
    // The field must be set before rdata is released into the outer struct further down. release()
    // gives each array up to the struct that holds it, so no ArrayPtr here frees it as well.
    qlSetField(rdata.get(), 0, "K",
               g.chance(0.3) ? g.anything().release() : pak::makeCell(std::move(kernel)).release());
    const char* fields[] = {"rdata", "padmethod"};
    ArrayPtr r(qlCreateStructArray(2, one, 2, fields));
    qlSetField(r.get(), 0, "rdata", rdata.release());
    qlSetField(r.get(), 0, "padmethod", pak::makeString(pads[g.below(6)]).release());
    args.push_back(std::move(r));
    return args;
}

void hammer(const std::string& module, const Builder& build, uint32_t seed) {
    Arguments g(seed);
    // Taken before the first round and compared after the last, when the arguments and results of
    // all rounds have been destroyed; any difference is a block left behind.
    const int64_t blocks = ql::liveBlockCount();
    int succeededCalls = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<ArrayPtr> args = build(g);
        // Disturb the call: swap one argument for anything, drop or add arguments.
        if (g.chance(0.4) && !args.empty())
            args[static_cast<size_t>(g.below(static_cast<int>(args.size())))] = g.anything();
        // Runs after the swap, so one call can be disturbed in several ways at once, such as a
        // swapped argument and a missing last one.
        if (g.chance(0.1) && !args.empty()) args.pop_back();
        if (g.chance(0.1)) args.push_back(g.anything());
        std::vector<const qlArray*> inputs;
        for (const ArrayPtr& a : args) inputs.push_back(a.get());
        // Asks for 0, 1 or 2 outputs. A successful call must fill the first slot even when none
        // was asked for.
        const pak::CallResult r = pak::call(module, inputs, g.below(3));
        SCOPED_TRACE(testing::Message() << module << " round " << round);
        if (r.ok) {
            ++succeededCalls;
            ASSERT_NE(r.output(), nullptr) << "no result in slot 1";
        } else {
            // rfind with position 0 tests for a prefix only. A failed assertion leaves hammer, but
            // the loop in the test still goes on to the next module.
            ASSERT_EQ(r.identifier.rfind("Images:", 0), 0u) << r;
            ASSERT_FALSE(r.message.empty()) << r;
        }
    }
    EXPECT_EQ(ql::liveBlockCount(), blocks);
    // Without this floor, a builder whose arguments were nearly all refused would pass while
    // testing little more than the checks.
    EXPECT_GT(succeededCalls, 100) << "the arguments rarely got past the checks";
}

TEST(ModuleRobustness, RandomArgumentsGiveAResultOrTheModulesOwnError) {
    const struct {
        const char* module;
        Builder build;
    } modules[] = {
        {"dilerode", dilerodeArguments},
        {"geofillpak", geofillpakArguments},
        {"blendsumc", blendsumcArguments},
        {"errspread", errspreadArguments},
        {"stripWeightCore", stripWeightCoreArguments},
        {"axiswarp", axiswarpArguments},
    };
    // Each module gets a generator of its own started from the same seed, so adding or reordering
    // modules leaves the arguments of the others unchanged.
    for (const auto& m : modules) hammer(m.module, m.build, 20261222);
}

}  // namespace
