#pragma once
// The script machine: the heap, the global object and the built-in prototypes, the conversions
// and object operations of the language, calls, exceptions and limits. The bytecode loop itself
// lives in interpreter.cpp.

#include "engine/avm1/heap.h"
#include "engine/avm1/object.h"
#include "engine/avm1/time_source.h"
#include "engine/avm1/timers.h"
#include "engine/avm1/value.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace avm1 {

class Timelines;
struct Frame;
class RegisterStack;
class OperandStack;
class DecodedBlock;

// What one script run may take before it is stopped (the movie goes on). Recursion and time
// come from the movie's ScriptLimits tag; the memory caps are the player's own, far above what a
// real movie uses and far below what would hurt the machine.
struct Limits {
    int recursion = 256;
    double timeoutSeconds = 15;
    // Blocks entered plus the bytes of every jump back (at least the actions loops run again);
    // 0: unbounded (the fuzzer sets one).
    std::uint64_t instructionBudget = 0;
    std::size_t maxStringBytes = std::size_t(32) << 20; // one string's text, UTF-8 bytes
    std::size_t heapBytes = std::size_t(512) << 20;     // everything the scripts keep alive
};

// What the host answers when a script has run past the time limit: stop it (the movie goes on)
// or give it another period of the same length.
enum class TimeLimitAnswer { Abort, Continue };

// Names the machine looks up often, interned once.
struct Names {
#define AVM1_NAMES(X)                                                                              \
    X(length, "length")                                                                            \
    X(prototype, "prototype")                                                                      \
    X(constructor, "constructor")                                                                  \
    X(proto, "__proto__")                                                                          \
    X(constructorSlot, "__constructor__")                                                          \
    X(toString, "toString")                                                                        \
    X(valueOf, "valueOf")                                                                          \
    X(thisName, "this")                                                                            \
    X(global, "_global")                                                                           \
    X(root, "_root")                                                                               \
    X(parent, "_parent")                                                                           \
    X(arguments, "arguments")                                                                      \
    X(superName, "super")                                                                          \
    X(callee, "callee")                                                                            \
    X(caller, "caller")                                                                            \
    X(message, "message")                                                                          \
    X(name, "name")                                                                                \
    X(empty, "")                                                                                   \
    X(undefinedText, "undefined")                                                                  \
    X(nullText, "null")                                                                            \
    X(trueText, "true")                                                                            \
    X(falseText, "false")                                                                          \
    X(nanText, "NaN")                                                                              \
    X(typeNumber, "number")                                                                        \
    X(typeBoolean, "boolean")                                                                      \
    X(typeString, "string")                                                                        \
    X(typeObject, "object")                                                                        \
    X(typeMovieClip, "movieclip")                                                                  \
    X(typeFunction, "function")                                                                    \
    X(resolve, "__resolve")
#define AVM1_DECLARE_NAME(field, text) StringCell* field = nullptr;
    AVM1_NAMES(AVM1_DECLARE_NAME)
#undef AVM1_DECLARE_NAME
};

// The built-in prototypes and constructors the runtime needs to reach directly.
struct Builtins {
    Object* objectProto = nullptr;
    Object* functionProto = nullptr;
    Object* arrayProto = nullptr;
    Object* stringProto = nullptr;
    Object* numberProto = nullptr;
    Object* booleanProto = nullptr;
    Object* dateProto = nullptr;
    Object* errorProto = nullptr;
    Object* movieClipProto = nullptr;
    Object* textFieldProto = nullptr;
    Object* buttonProto = nullptr;
    Object* objectCtor = nullptr;
    Object* arrayCtor = nullptr;
    Object* errorCtor = nullptr;
    Object* classRegistry = nullptr; // Object.registerClass: symbol name -> constructor
};

class Machine {
public:
    struct Options {
        int swfVersion = 7;
        Limits limits;
        std::function<void(std::string_view)> trace; // one call per trace line
        TimeSource clock;                            // none: the wall clock from creation
        // Asked each time a script passes the time limit, while it waits in the middle of its
        // work; none stops the script. The host must not run scripts of this machine meanwhile.
        std::function<TimeLimitAnswer()> onTimeLimit;
    };

    explicit Machine(Options options);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Heap& heap() { return m_heap; }
    const Names& names() const { return m_names; }
    Builtins& builtins() { return m_builtins; }
    Object* global() const { return m_global; }
    int swfVersion() const { return m_options.swfVersion; }
    bool caseSensitive() const { return m_options.swfVersion >= 7; }
    Limits& limits() { return m_options.limits; }

    // Interned strings; `key` also folds case for movies that ignore it.
    StringCell* intern(std::string_view text) { return m_heap.intern(text); }
    StringCell* key(StringCell* name) {
        if (name->interned() && caseSensitive()) return name;
        StringCell* interned = m_heap.intern(name);
        return caseSensitive() ? interned : m_heap.folded(interned);
    }
    // A new string; past the string limit the script is stopped and the result is empty.
    StringCell* newString(std::string text);
    // `a` followed by `b` (the string addition of the language); past the string limit the
    // script is stopped and the result is empty. Appending to the same string again and again
    // takes time in proportion to what is appended, not to the string's length.
    StringCell* concat(StringCell* a, StringCell* b);
    // False, after stopping the script, when a string of `bytes` would pass the string limit.
    // Callers ask before they build a long text, so the text is never built.
    bool admitString(std::size_t bytes);

    // Conversions, as the language defines them for this movie's version. Those that can run
    // script (objects' valueOf and toString) may leave an exception pending.
    double toNumber(const Value& v);
    StringCell* toString(const Value& v);
    // The text of a number, as toString gives it.
    StringCell* numberText(double n);
    std::string toStdString(const Value& v) { return std::string(toString(v)->view()); }
    bool toBoolean(const Value& v);
    enum class Hint { None, Number, String };
    Value toPrimitive(const Value& v, Hint hint = Hint::None);
    Object* toObject(const Value& v); // null for undefined and null
    StringCell* typeOf(const Value& v);
    bool looseEquals(const Value& a, const Value& b);
    bool strictEquals(const Value& a, const Value& b);
    // a < b as the abstract relational comparison: undefined for NaN operands.
    Value lessThan(const Value& a, const Value& b);
    Value add(const Value& a, const Value& b);

    // Member access walking the prototype chain, with getters, setters and watchers.
    Value getMember(const Value& object, StringCell* name);
    Value getMember(Object* object, StringCell* name);
    void setMember(Object* object, StringCell* name, const Value& value);
    bool hasMember(Object* object, StringCell* name);
    bool hasOwnMember(Object* object, StringCell* name);
    bool deleteMember(Object* object, StringCell* name);
    // Sets an own property directly (no setters, no watchers).
    void defineOwn(Object* object, std::string_view name, Value value, std::uint8_t flags = 0);
    void defineOwn(Object* object, StringCell* name, Value value, std::uint8_t flags = 0);
    // getMember for a member that exists: false (and `out` untouched) when neither the object
    // nor its prototypes have it; one walk where hasMember and getMember would take two.
    // `holder`, when asked for, gets the prototype level whose own table held the member, a
    // getter's included (what holderOf answers); null when the object answered it itself.
    bool findMember(Object* object, StringCell* name, Value& out, Object** holder = nullptr);
    // Enumerable names of the object and its prototypes, newest first.
    std::vector<StringCell*> enumerate(Object* object);
    bool instanceOf(Object* object, Object* constructor);

    // Calls and construction; results are undefined when an exception is pending.
    Value call(const Value& function, const Value& thisValue, std::span<const Value> args);
    Value construct(const Value& constructor, std::span<const Value> args);
    // `super(args)`: runs the constructor of the class above on an object already made. A
    // built-in class (Error, say) initialises it as `new` would.
    Value constructSuper(const Value& constructor, const Value& thisValue,
                         std::span<const Value> args);
    Value callMethod(const Value& object, StringCell* name, std::span<const Value> args);

    Object* newObject();
    ArrayObject* newArray(std::vector<Value> elements = {});
    FunctionObject* newNative(NativeFunction function, NativeFunction constructor = nullptr);
    // A function object with a fresh prototype object whose `constructor` points back.
    FunctionObject* newScriptFunction(FunctionObject::Script script);
    // Adds a native method to `object`, hidden from enumeration as built-ins are.
    FunctionObject* defineMethod(Object* object, std::string_view name, NativeFunction function);
    Object* newError(std::string_view message);

    // Exceptions unwind through script and native frames alike; natives check after each call.
    void throwValue(const Value& v);
    void throwError(std::string_view message) { throwValue(Value(newError(message))); }
    bool hasException() const { return m_state == State::Throwing; }
    bool unwinding() const { return m_state != State::Running; }
    Value takeException();
    // Stops every running script: a limit was hit. The message goes to the trace output.
    void abort(std::string_view message);
    bool aborted() const { return m_state == State::Aborted; }

    enum class Outcome { Completed, Thrown, Aborted };
    // Runs an action block with `target` as the current timeline (null: the global object).
    Outcome run(std::shared_ptr<const Code> code, Object* target);
    Outcome run(std::span<const std::uint8_t> bytes, Object* target);
    // Runs a function from the host (an event handler); exceptions end there, quietly.
    Value callFromHost(const Value& function, const Value& thisValue, std::span<const Value> args);

    void traceLine(std::string_view line);
    // The timeline hierarchy when a display is attached; null when scripts run alone.
    Timelines* timelines() const { return m_timelines; }
    void setTimelines(Timelines* timelines);

    // Objects the host keeps alive (display objects' script objects, listeners).
    void addRoot(Object* object) { m_hostRoots.push_back(object); }
    void removeRoot(Object* object);
    // Reports further roots (timers, the display binding's objects) to each collection.
    void setExtraRoots(std::function<void(Tracer&)> roots) { m_extraRoots = std::move(roots); }
    // Full collection; only when no script is running.
    void collectGarbage();
    TimerQueue& timers() { return m_timers; }
    // Fires the intervals and timeouts that are due; the host calls it once per frame.
    void runTimers() { m_timers.run(*this, elapsedMilliseconds()); }
    // Milliseconds since the machine started (getTimer).
    double elapsedMilliseconds() const;

    // Interpreter internals shared with interpreter.cpp.
    Value callScript(FunctionObject* function, const Value& thisValue, std::span<const Value> args,
                     FunctionObject* callee);
    // A call or `new` made by a running script. A script function's frame holds the function,
    // `this` and the arguments, and the calling loop holds nothing else, so unlike call() and
    // construct() these leave the heap unpinned while a script callee runs: a long function
    // collects its garbage. Built-ins are called as call() does.
    Value callFromScript(const Value& function, const Value& thisValue,
                         std::span<const Value> args) {
        FunctionObject* f = asFunction(function);
        if (!f || f->native() || unwinding()) return call(function, thisValue, args);
        return callScript(f, thisValue, args, f);
    }
    Value constructFromScript(const Value& constructor, std::span<const Value> args);
    std::vector<Frame*>& frames() { return m_frames; }
    RegisterStack& registerStack() { return *m_registers; }
    // Identifies this machine to the blocks decoded for it; expires with it.
    const std::shared_ptr<const void>& identity() const { return m_identity; }
    // A block decoded for this machine: the collector keeps what it holds alive while the block
    // lives.
    void keepTraced(const std::shared_ptr<DecodedBlock>& block);
    OperandStack& stack() { return *m_stack; }
    void checkBudget();
    // Collects if enough was allocated and only interpreter frames are running; stops the
    // script when what is live passes the heap limit.
    void safePoint();
    // Built-ins that loop over script data report their work here, so the time limit holds
    // inside them too: a counter, and a clock read every few thousand units. False once the
    // script is stopped (or throwing): the built-in returns at once.
    bool work(std::size_t units = 1) {
        m_work += units;
        if (m_work >= workPerCheck) checkWork();
        return !unwinding();
    }
    // Asks the machine for room for `bytes` outside the heap's cells (a copy of an array about
    // to be reordered, say); false, after stopping the script, when it would pass the heap
    // limit.
    bool reserve(std::size_t bytes);
    // Arrays and objects being converted to text, outermost first: an inner occurrence of one
    // of them (a cycle) converts to the empty string instead of looping.
    std::vector<Object*>& convertingToText() { return m_convertingToText; }
    // True when the native stack is nearly used up: nested calls and blocks stop here whatever
    // their count, since the size of a level differs between builds (sanitizers make it many
    // times larger).
    bool stackExhausted() const {
        return m_stackFloor && static_cast<const char*>(__builtin_frame_address(0)) < m_stackFloor;
    }
    // The interpreter checks limits when its count (blocks entered and bytes jumped back, see
    // Limits::instructionBudget) reaches this mark; the machine moves the mark to now when
    // memory asks for attention.
    std::uint64_t& checkMark() { return m_checkMark; }
    // Brackets every entry from the host; limits and exceptions reset at the outermost one.
    void beginScript();
    void endScript();
    // The prototype a method was found on, for the `super` of the next script call.
    void setNextHome(Object* home) { m_nextHome = home; }
    // The object on `object`'s prototype chain that holds `name` itself, or null. A method runs
    // with the holder as its home, so `super` in it is the level above the class that defines
    // it, whichever subclass `this` belongs to.
    Object* holderOf(Object* object, StringCell* name);
    static constexpr int maxProtoDepth = 256; // stops lookups on prototype cycles
    std::uint64_t& instructionCount() { return m_instructions; } // what the budget counts
    // What a remembered variable lookup depends on beyond its frame: the names of the objects
    // it passed (a counter those objects move on, and every collection, since addresses are
    // reused after one) and the children clips find by name.
    std::uint64_t& namesVersion() { return m_namesVersion; }
    std::uint64_t namesVersion() const { return m_namesVersion; }
    std::uint64_t childNamesVersion() const { return *m_childNamesVersion; }
    int& nestingDepth() { return m_nestingDepth; }
    Object* currentTarget() const;
    Object* rootOf(Object* target);

private:
    enum class State { Running, Throwing, Aborted };
    static constexpr std::uint64_t instructionsPerCheck = 1024;
    static constexpr std::size_t workPerCheck = 4096;
    void traceRoots(Tracer& tracer);
    void installBuiltins();
    void checkWork();
    void checkTime();
    void measureStack();
    static void memoryPressure(void* machine);
    void stopForMemory();
    Value constructNative(FunctionObject* f, Object* object, Object* proto,
                          std::span<const Value> args);
    void bindCall(Frame& frame, const FunctionObject::Script& script, std::span<const Value> args);

    Options m_options;
    Heap m_heap;
    Names m_names;
    Builtins m_builtins;
    Object* m_global = nullptr;
    State m_state = State::Running;
    Value m_exception;
    std::vector<Frame*> m_frames;
    std::unique_ptr<RegisterStack> m_registers;
    std::shared_ptr<const void> m_identity;
    std::vector<std::weak_ptr<DecodedBlock>> m_blocks;
    std::size_t m_blocksPruned = 0; // how many were left at the last pruning
    std::unique_ptr<OperandStack> m_stack;
    std::vector<Object*> m_hostRoots;
    Object* m_nextHome = nullptr;
    TimerQueue m_timers;
    std::function<void(Tracer&)> m_extraRoots;
    Timelines* m_timelines = nullptr;
    std::uint64_t m_namesVersion = 0;
    static constexpr std::uint64_t noChildNamesVersion = 0; // without timelines
    const std::uint64_t* m_childNamesVersion = &noChildNamesVersion;
    int m_nativeDepth = 0;
    std::uint64_t m_instructions = 0;
    std::uint64_t m_checkMark = instructionsPerCheck;
    std::size_t m_work = 0;
    std::vector<Object*> m_convertingToText;
    static constexpr std::size_t smallNumberTexts = 1024;
    std::vector<StringCell*> m_smallNumberTexts; // texts of 0 .. 1023, made on first use
    // The stack of the thread that runs the scripts, measured when a script first runs there: a
    // movie opened on one thread may go on to play on another.
    const char* m_stackFloor = nullptr;
    std::thread::id m_stackThread;
    std::chrono::steady_clock::time_point m_started;
    std::chrono::steady_clock::time_point m_scriptStarted;
    int m_runDepth = 0;
    int m_nestingDepth = 0;
    bool m_askingAboutTime = false;

    friend struct NativeScope;
};

} // namespace avm1
