#include "platform/webkit/JavaScriptContext.h"

#include "platform/webkit/PageShim.h"
#include "platform/webkit/ScriptTimeBudget.h"

#include <duktape.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// Each block carries its size in front so the heap cap can be kept exactly.
constexpr std::size_t blockHeader = alignof(std::max_align_t);

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::atomic<JavaScriptContext::Clock> clockValue{&steadySeconds};

} // namespace

struct JavaScriptContext::State {
    duk_context* context = nullptr;
    double deadline = 0;
    bool armed = false;
    std::size_t heapBytes = 0;

    // Runs `body` (which leaves one value on the stack or fails) under one deadline: the
    // evaluation bound, or what is left of the budget when that is less. A spent budget runs
    // nothing and leaves undefined on the stack.
    template <class Body>
    bool bounded(Body body, ScriptTimeBudget* budget = nullptr) {
        if (budget && budget->isSpent()) {
            duk_push_undefined(context);
            return false;
        }
        double limit = JavaScriptContext::evaluationLimit();
        if (budget) limit = std::min(limit, budget->remaining());
        const double start = JavaScriptContext::now();
        deadline = start + limit;
        armed = true;
        const bool ok = body() == 0;
        armed = false;
        if (budget) budget->spend(JavaScriptContext::now() - start);
        return ok;
    }
};

} // namespace platform

extern "C" int velmora_duktape_timed_out(void* udata) {
    auto* state = static_cast<platform::JavaScriptContext::State*>(udata);
    return state && state->armed && platform::JavaScriptContext::now() >= state->deadline ? 1 : 0;
}

namespace platform {

namespace {

std::atomic<double> evaluationLimitValue{JavaScriptContext::evaluationLimitSeconds};

void* allocate(void* udata, duk_size_t size) {
    auto* state = static_cast<JavaScriptContext::State*>(udata);
    if (size > JavaScriptContext::heapLimitBytes - state->heapBytes) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + blockHeader));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof size);
    state->heapBytes += size;
    return block + blockHeader;
}

void release(void* udata, void* pointer) {
    if (!pointer) return;
    auto* state = static_cast<JavaScriptContext::State*>(udata);
    auto* block = static_cast<unsigned char*>(pointer) - blockHeader;
    duk_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    state->heapBytes -= size;
    std::free(block);
}

void* reallocate(void* udata, void* pointer, duk_size_t size) {
    if (!pointer) return allocate(udata, size);
    if (size == 0) {
        release(udata, pointer);
        return nullptr;
    }
    auto* state = static_cast<JavaScriptContext::State*>(udata);
    auto* block = static_cast<unsigned char*>(pointer) - blockHeader;
    duk_size_t old = 0;
    std::memcpy(&old, block, sizeof old);
    if (size > old && size - old > JavaScriptContext::heapLimitBytes - state->heapBytes) return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + blockHeader));
    if (!grown) return nullptr;
    std::memcpy(grown, &size, sizeof size);
    state->heapBytes = state->heapBytes - old + size;
    return grown + blockHeader;
}

[[noreturn]] void fatal(void*, const char* message) {
    std::fprintf(stderr, "JavaScript engine failure: %s\n", message ? message : "(no message)");
    std::abort();
}

duk_int_t evalSafely(duk_context* ctx, const std::string& script) {
    return duk_peval_lstring(ctx, script.data(), script.size());
}

// The page shim as the engine's bytecode. Compiling it from source was about half of what a new
// context cost, and every page and frame makes one; loading the compiled form is a fraction of
// that. It is compiled as a program (the form bytecode keeps whole: its functions are created
// when it runs, in the loading context's global environment) under the file name an evaluation
// gives, so its functions look exactly as when the source was evaluated. The bytes come from
// this process's own engine and nothing else: bytecode is not checked when loaded.
duk_ret_t compilePageShim(duk_context* ctx, void* udata) {
    duk_push_string(ctx, "eval");
    duk_compile_lstring_filename(ctx, 0, pageShimScript, std::strlen(pageShimScript));
    duk_dump_function(ctx);
    duk_size_t size = 0;
    const auto* bytes = static_cast<const char*>(duk_get_buffer(ctx, -1, &size));
    static_cast<std::string*>(udata)->assign(bytes, size);
    return 0;
}

std::string compiledPageShim() {
    std::string bytecode;
    if (duk_context* ctx = duk_create_heap(nullptr, nullptr, nullptr, nullptr, fatal)) {
        if (duk_safe_call(ctx, compilePageShim, &bytecode, 0, 1) != DUK_EXEC_SUCCESS) bytecode.clear();
        duk_destroy_heap(ctx);
    }
    return bytecode;
}

// Compiled on first use, once per process whichever thread comes first, and kept for the
// process's life (never destroyed, so no context can outlive it). Empty if compiling failed;
// contexts then evaluate the source as before.
const std::string& pageShimBytecode() {
    static const std::string* const bytecode = new std::string(compiledPageShim());
    return *bytecode;
}

// Sets the shim up in `ctx` as evaluating its source would: the program runs with the global
// object as `this`. Leaves the program's result on the stack.
duk_ret_t loadPageShim(duk_context* ctx, void* udata) {
    const auto& bytecode = *static_cast<const std::string*>(udata);
    void* buffer = duk_push_fixed_buffer(ctx, bytecode.size());
    std::memcpy(buffer, bytecode.data(), bytecode.size());
    duk_load_function(ctx);
    duk_push_global_object(ctx);
    duk_call_method(ctx, 0);
    return 1;
}

duk_int_t setUpPageShim(duk_context* ctx) {
    const std::string& bytecode = pageShimBytecode();
    if (bytecode.empty()) return duk_peval_string(ctx, pageShimScript);
    return duk_safe_call(ctx, loadPageShim, const_cast<std::string*>(&bytecode), 0, 1);
}

} // namespace

void JavaScriptContext::setEvaluationLimit(double seconds) { evaluationLimitValue.store(seconds); }
double JavaScriptContext::evaluationLimit() { return evaluationLimitValue.load(); }
void JavaScriptContext::setClock(Clock clock) { clockValue.store(clock ? clock : &steadySeconds); }
double JavaScriptContext::now() { return clockValue.load()(); }

JavaScriptContext::JavaScriptContext() : state_(std::make_unique<State>()) {
    state_->context = duk_create_heap(allocate, reallocate, release, state_.get(), fatal);
    if (!state_->context) return;
    state_->bounded([&] { return setUpPageShim(state_->context); });
    duk_pop(state_->context);
}

JavaScriptContext::~JavaScriptContext() {
    if (state_->context) duk_destroy_heap(state_->context);
}

std::string JavaScriptContext::evaluate(const std::string& script, ScriptTimeBudget* budget) {
    auto* ctx = state_->context;
    if (!ctx) return {};
    std::string result;
    if (state_->bounded([&] { return evalSafely(ctx, script); }, budget)) {
        switch (duk_get_type(ctx, -1)) {
        case DUK_TYPE_BOOLEAN: result = duk_get_boolean(ctx, -1) ? "true" : "false"; break;
        case DUK_TYPE_NUMBER: {
            // Number to text as JavaScript's ToString does it (cannot run user code).
            duk_dup(ctx, -1);
            duk_size_t length = 0;
            const char* text = duk_to_lstring(ctx, -1, &length);
            result.assign(text, length);
            duk_pop(ctx);
            break;
        }
        case DUK_TYPE_STRING: {
            duk_size_t length = 0;
            const char* text = duk_get_lstring(ctx, -1, &length);
            result.assign(text, length);
            break;
        }
        default: break;
        }
    }
    duk_pop(ctx);
    return result;
}

bool JavaScriptContext::run(const std::string& script, ScriptTimeBudget* budget) {
    auto* ctx = state_->context;
    if (!ctx) return false;
    const bool ok = state_->bounded([&] { return evalSafely(ctx, script); }, budget);
    duk_pop(ctx);
    return ok;
}

void JavaScriptContext::setDocument(const std::string& url, const std::string& title) {
    auto* ctx = state_->context;
    if (!ctx) return;
    duk_push_global_object(ctx);
    if (duk_get_prop_string(ctx, -1, "location") && duk_is_object(ctx, -1)) {
        duk_push_lstring(ctx, url.data(), url.size());
        duk_put_prop_string(ctx, -2, "href");
    }
    duk_pop(ctx);
    if (duk_get_prop_string(ctx, -1, "document") && duk_is_object(ctx, -1)) {
        duk_push_lstring(ctx, title.data(), title.size());
        duk_put_prop_string(ctx, -2, "title");
    }
    duk_pop_2(ctx);
}

int JavaScriptContext::dispatchEvent(const std::string& type, const std::string& key) {
    auto* ctx = state_->context;
    if (!ctx) return 0;
    int ran = 0;
    duk_push_global_object(ctx);
    if (duk_get_prop_string(ctx, -1, "__velmoraDispatch") && duk_is_function(ctx, -1)) {
        duk_push_lstring(ctx, type.data(), type.size());
        duk_push_lstring(ctx, key.data(), key.size());
        if (state_->bounded([&] { return duk_pcall(ctx, 2); }) && duk_is_number(ctx, -1))
            ran = static_cast<int>(duk_get_int(ctx, -1));
    }
    duk_pop_2(ctx);
    return ran;
}

} // namespace platform
