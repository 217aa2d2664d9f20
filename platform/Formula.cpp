// Compiling a formula with muParser (functions, constants, bindings) and evaluating it sample by sample.
//
// Implementation notes: muParser parses lazily, on the first evaluation; compile() evaluates once so
// that the parse (which allocates and throws) happens here, and evaluate() afterwards runs the
// parser's byte code over its own stack buffer, allocating nothing. Functions are registered through
// the user-data entries so that each one reaches its own definition (library functions) or its
// caller's context (bindings) without globals.
#include "platform/Formula.h"

#include <muParser.h>

#include <cmath>
#include <exception>

namespace sarnox {

namespace {

double floorOf(double value) { return std::floor(value); }
double ceilOf(double value) { return std::ceil(value); }
double powerOf(double base, double exponent) { return std::pow(base, exponent); }
double remainderOf(double value, double divisor) { return std::fmod(value, divisor); }

using Definition = FormulaLibrary::Definition;

const Definition& definitionOf(void* data) { return *static_cast<const Definition*>(data); }

double callWithNone(void* data) { return definitionOf(data).function(nullptr, 0); }
double callWithOne(void* data, double a) {
    const double arguments[] = {a};
    return definitionOf(data).function(arguments, 1);
}
double callWithTwo(void* data, double a, double b) {
    const double arguments[] = {a, b};
    return definitionOf(data).function(arguments, 2);
}
double callWithThree(void* data, double a, double b, double c) {
    const double arguments[] = {a, b, c};
    return definitionOf(data).function(arguments, 3);
}
double callWithFour(void* data, double a, double b, double c, double d) {
    const double arguments[] = {a, b, c, d};
    return definitionOf(data).function(arguments, 4);
}

/// Registers a library function with its own argument count (more than four
/// arguments: any number of arguments reaches the function).
void defineLibraryFunction(mu::Parser& parser, Definition& definition) {
    void* data = &definition;
    const bool foldable = definition.varying == 0;
    switch (definition.parameterCount) {
        case 0: parser.DefineFunUserData(definition.name, &callWithNone, data, foldable); break;
        case 1: parser.DefineFunUserData(definition.name, &callWithOne, data, foldable); break;
        case 2: parser.DefineFunUserData(definition.name, &callWithTwo, data, foldable); break;
        case 3: parser.DefineFunUserData(definition.name, &callWithThree, data, foldable); break;
        case 4: parser.DefineFunUserData(definition.name, &callWithFour, data, foldable); break;
        default: {
            mu::multfun_userdata_type any = [](void* d, const double* arguments, int count) {
                return definitionOf(d).function(arguments, count);
            };
            parser.DefineFunUserData(definition.name, any, data, foldable);
        }
    }
}

/// The position of the first comma outside brackets, -1 when there is none.
int firstTopLevelComma(const std::string& text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        else if (text[i] == ')') --depth;
        else if (text[i] == ',' && depth <= 0) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

Formula::Formula() : parser_(std::make_unique<mu::Parser>()) {}

Formula::~Formula() = default;

std::unique_ptr<Formula> Formula::compile(const std::string& text, FormulaError& error,
                                          const std::vector<Binding>& bindings) {
    error = FormulaError();
    std::unique_ptr<Formula> formula(new Formula());
    formula->text_ = text;
    mu::Parser& parser = *formula->parser_;
    try {
        parser.DefineVar("x", &formula->x_);
        parser.DefineVar("y", &formula->y_);
        parser.DefineVar("z", &formula->z_);
        parser.DefineFun("floor", &floorOf);
        parser.DefineFun("ceil", &ceilOf);
        parser.DefineFun("pow", &powerOf);
        parser.DefineFun("fmod", &remainderOf);
        parser.DefineConst("pi", M_PI);
        parser.DefineConst("e", M_E);

        // The library's functions, except those a binding replaces. The copies
        // are complete before the parser learns their addresses.
        for (const Definition& definition : FormulaLibrary::instance().definitions()) {
            bool bound = false;
            for (const Binding& binding : bindings) bound = bound || binding.name == definition.name;
            if (!bound) formula->library_.push_back(definition);
        }
        for (Definition& definition : formula->library_) defineLibraryFunction(parser, definition);
        for (const Binding& binding : bindings) {
            parser.DefineFunUserData(binding.name, binding.routine, binding.context, false);
        }

        parser.SetExpr(text);
        parser.Eval();  // parses now, so no fault is left for a block to meet
        if (parser.GetNumResults() != 1) {
            error.position = firstTopLevelComma(text);
            error.text = "The formula must give exactly one result";
            return nullptr;
        }
    } catch (const mu::Parser::exception_type& fault) {
        error.position = fault.GetPos();
        error.text = fault.GetMsg();
        return nullptr;
    } catch (const std::exception& fault) {
        error.position = -1;
        error.text = fault.what();
        return nullptr;
    }
    return formula;
}

double Formula::evaluate(double x, double y, double z) {
    x_ = x;
    y_ = y;
    z_ = z;
    return parser_->Eval();
}

void Formula::evaluateBlock(const float* x, const float* y, const float* z, float* out, int frames) {
    x_ = 0.0;
    y_ = 0.0;
    z_ = 0.0;
    const mu::Parser& parser = *parser_;
    for (int i = 0; i < frames; ++i) {
        if (x) x_ = x[i];
        if (y) y_ = y[i];
        if (z) z_ = z[i];
        out[i] = static_cast<float>(parser.Eval());
    }
}

}  // namespace sarnox
