/*
 * Turns card operations into numbered requests and leaves their delivery to a virtual transport. A
 * named operation binds a function code to a packer; Send and SendBytes put the argument words in
 * a ControllerRequest, which reaches Transact directly or, for moves, through TransactMove's
 * retries. Console traffic takes another path, character by character through ReadConsoleByte and
 * WriteConsoleByte, which a derived class may replace. Results come back through pointers, leaving
 * the return value for the status. Each object holds one synchronisation object, one abort
 * callback and one log.
 */
#pragma once
// The client side of the NextMove motion-controller card: one object stands
// for one card. `CController` holds what needs only other operations of the
// object: the command packers, the retry rules, timing, console dialogues
// and the firmware and program downloads. The card-access classes derived
// from it (nm_base.h, nm_win32.h) say how a request and a dual-port word
// reach the card.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "control/nextmove/command_keys.h"
#include "control/nextmove/log_file.h"
#include "control/nextmove/nm_sync.h"
#include "control/nextmove/status.h"

namespace nextmove {

// One controller command. Transmit and receive data are 32-bit values;
// extra buffers are tables of reals that follow the transmit data.
struct ControllerRequest {
    // Selects the operation on the card; the named operations below each pass a fixed one.
    uint16_t code = 0;
    // Sixteen bits of byte count leave room for at most 16383 values of 4 bytes. SendBytes narrows
    // to this width without a check, so callers must stay within it.
    uint16_t transmit_length = 0;  // bytes
    // Borrowed, not owned: the data must stay alive until the request has finished, including any
    // repeats by TransactMove.
    const uint32_t* transmit = nullptr;
    uint16_t receive_length = 0;  // bytes
    // Caller's storage, with room for receive_length bytes. SendBytes leaves it null when no
    // answer values are expected.
    uint32_t* receive = nullptr;
    // At most 3, the size of the two arrays below. SendBytes leaves it at 0, so a command with
    // tables has to fill in its own request.
    uint16_t extra_count = 0;
    const float* extra[3] = {};
    // Runs parallel to extra: entry i belongs to table i.
    uint16_t extra_words[3] = {};
};

// The most points a table of reals (a lead-screw table) may have: the
// card is sent no longer ones.
inline constexpr int kMaxTablePoints = 4000;

// The values have gaps, so they cannot serve as array indices. The enumeration is unscoped, which
// lets the plain int32_t from class_code() be compared with them directly.
enum ClassCode : int32_t {
    kClassStd = 1,
    kClassNT = 3,
    kClassPC = 4,
    kClassPCI = 10,
};

// Abstract: a concrete card class must supply Transact, the card constants, opening and closing,
// the presence check and raw dual-port access. The remaining virtual methods have a default that
// may be overridden. Objects cannot be copied, because the synchronisation object has a single
// owner.
class CController {
public:
    using AbortCallback = std::function<uint16_t(CController&)>;
    using ProgressCallback = std::function<void(int32_t stage, float percent)>;
    using CancelCallback = std::function<int()>;
    using LineCallback = std::function<void(int32_t line)>;
    // Where a progress window would get "RUZOZO_PROGRESS": the kind (7
    // program download per line, 8 upload per line, 14 buffered download
    // per state poll) and the line or progress value; nonzero cancels.
    using ProgressWindow = std::function<int32_t(int32_t kind, int32_t value)>;

    // Virtual so that a derived card object can be deleted through a CController pointer.
    virtual ~CController();

    int32_t class_code() const { return class_code_; }

    // ---- timing ----
    uint32_t GetTimeMs() const;
    int GetTimerResolution() const { return 1; }
    // Sleeps `ms` modulo 65536 milliseconds; 1131 for a negative value.
    uint16_t Delay(int32_t ms);

    // ---- transport ----
    virtual uint16_t Transact(const ControllerRequest& request, int flag) = 0;
    // The callback runs on the thread that issued the move and receives this object. A nonzero
    // return makes TransactMove give up with kCancelled instead of sending the request again.
    uint16_t SetAbortCallback(AbortCallback callback);

    // ---- card constants ----
    virtual int GetCommandAddress() const = 0;
    virtual int GetLastAddress() const = 0;
    virtual int GetMailboxWords() const = 0;
    virtual int GetWordsPerValue() const = 0;
    virtual int GetBootType() const = 0;
    virtual int GetLoadMode() const = 0;
    // Reports the stored card_address_ without touching the card; it is 0 until a derived class
    // sets it.
    uint16_t GetCardAddress(int16_t* address) const;
    // A class without a card number keeps this default, which leaves *number unchanged. Callers
    // must check the status before using the value.
    virtual uint16_t GetCardNumber(int16_t* number) const { return kUnsupported; }

    // ---- card access primitives (nm_base.cpp, nm_win32.cpp) ----
    virtual uint16_t Open() = 0;
    virtual uint16_t Close() = 0;
    virtual uint16_t IsCardPresent(int16_t* present) = 0;
    virtual uint16_t ReadDprRaw(int address, uint16_t* value, bool force) = 0;
    virtual uint16_t WriteDprRaw(int address, uint16_t value, bool force) = 0;
    virtual uint16_t ReadDpr(int address, uint32_t* value);
    virtual uint16_t WriteDpr(int address, uint32_t value);
    virtual uint16_t TestDualPort();
    // ReadConsole waits only on kConsoleEmpty and treats any other status but kOk as final. An
    // override therefore has to return kConsoleEmpty when no character is ready, and must not wait
    // itself, or the caller's timeout loses its meaning.
    virtual uint16_t ReadConsoleByte(uint8_t* character);
    // WriteConsole repeats the character only on kConsoleFull, so an override must return that
    // status only when it has not taken the character. Otherwise the character would be sent
    // twice.
    virtual uint16_t WriteConsoleByte(uint8_t character);

    // ---- dual-port memory (dual_port.cpp) ----
    uint16_t ReadDprShort(int address, uint16_t* value);
    uint16_t WriteDprShort(int address, uint16_t value);
    uint16_t ReadDprFloat(int address, float* value);
    uint16_t WriteDprFloat(int address, float value);
    uint16_t ReadSharedValue(int index, float* value);
    uint16_t WriteSharedValue(int index, float value);
    uint16_t WriteSharedValues(int first, const float* values, int count);
    uint16_t IsProgramRunning(int16_t* running);
    uint16_t WaitProgramStopped();
    uint16_t CheckConsoleSupport();
    uint16_t PostCommandWord(uint16_t value);
    uint16_t PostLastWord(uint16_t value);
    uint16_t GetConsoleMode(uint16_t* mode);
    uint16_t SetConsoleMode(uint16_t mode);
    uint16_t Handshake(const int* flag);

    // ---- console (console.cpp) ----
    uint16_t CheckConsoleRings();
    // The buffer needs room for count characters, and no terminator is added. received may be
    // null. A count of zero returns kOk at once.
    uint16_t ReadConsole(char* buffer, int count, uint32_t timeout_ms, int* received, bool stop_flag, char stop_char);
    // written may be null, but then a caller cannot tell after a failure how much of the text was
    // accepted.
    uint16_t WriteConsole(const char* data, int count, uint32_t timeout_ms, int* written);
    // Holds the console lock for the whole wait, so a long timeout also keeps other users of that
    // lock waiting. ReadConsole itself does not take the lock.
    uint16_t ReadConsoleChar(char* character, uint32_t timeout_ms);
    uint16_t WriteConsoleChar(char character, uint32_t timeout_ms);
    // Gives up with kConsoleFull after about 5 ms of a full ring. The lock is taken anew for each
    // character, so text sent this way can be interleaved with that of another caller.
    uint16_t PutConsoleChar(char character) { return WriteConsoleChar(character, 5); }
    // Clears the receive ring first, so any unread console output is lost. A nonnull result
    // receives 0 on success and is left unchanged on failure.
    uint16_t SendConsoleCommand(const std::string& word, int number, int* result);
    int GetMaxLineLength() const { return 255; }
    void GetProgramExtension(char* text) const;

    // ---- downloads (download.cpp, boot_loader.cpp) ----
    uint16_t DownloadFirmware(const std::filesystem::path& path, int unused1, int unused2, int start_console,
                              ProgressCallback progress, CancelCallback cancel, int unused3);
    virtual uint16_t ResetCard(int boot_type);
    virtual uint16_t LoadCoffFile(const std::filesystem::path& path, int load_mode);
    virtual uint16_t StartFirmware();
    virtual uint16_t DownloadProgram(const std::filesystem::path& path, int mode, LineCallback line,
                                     CancelCallback cancel, int32_t* line_number, ProgressWindow progress_window);
    virtual uint16_t UploadProgram(const std::filesystem::path& path, int mode, LineCallback line,
                                   CancelCallback cancel, ProgressWindow progress_window);
    uint16_t DownloadProgramBuffered(const std::filesystem::path& path, int16_t first, int16_t second, int mode,
                                     LineCallback line, CancelCallback cancel, ProgressWindow progress_window);
    uint16_t UploadKeywords(const std::filesystem::path& folder);
    uint16_t RunProgram(uint32_t timeout_ms);
    uint16_t StopProgram();

    // ---- communications log ----
    CLogFile& Log() { return log_; }
    uint16_t GetLogFileName(char* destination, size_t capacity);
    uint16_t GetLogReceive(int32_t* flag) const;
    uint16_t GetLogTransmit(int32_t* flag) const;
    // The flag is stored even though the status is kUnsupported, and ReadConsole logs characters
    // from then on if it is nonzero. The same holds for the transmit flag and WriteConsole.
    uint16_t SetLogReceive(int32_t flag);
    uint16_t SetLogTransmit(int32_t flag);
    uint16_t WriteLogText(const std::string& text, bool received, bool enable);
    void LogChar(uint8_t character, bool received, bool enable);

    // ---- command packers by layout (commands.cpp) ----
    uint16_t SendA(uint16_t code, int16_t axis, int16_t* out);
    uint16_t SendB(uint16_t code, int16_t axis, float* out);
    uint16_t SendC(uint16_t code, int16_t axis, float value);
    // The word is 16 bits wide. An argument of 40000 becomes -25536 before it reaches the packer,
    // and widening with the sign then gives 0xFFFF9C40.
    uint16_t SendD(uint16_t code, int16_t axis, int16_t word);
    uint16_t SendE(uint16_t code, int16_t axis, int32_t* out);
    uint16_t SendF(uint16_t code, int16_t axis, int32_t value);
    uint16_t SendG(uint16_t code, int16_t axis);
    uint16_t SendH(uint16_t code, int32_t value);
    uint16_t SendI(uint16_t code, int16_t* out);
    // Takes the same parameters as SendE but is a separate packer. The compiler cannot notice a
    // mix-up, so keep each function code with the packer its named operation uses.
    uint16_t SendJ(uint16_t code, int16_t axis, int32_t* out);
    uint16_t SendK(uint16_t code, int16_t axis, int16_t word, int16_t* out);
    uint16_t SendL(uint16_t code, int32_t* out);
    uint16_t SendM(uint16_t code, int16_t axis, int16_t w1, int16_t w2);
    uint16_t SendN(uint16_t code, float* out);
    uint16_t SendO(uint16_t code, float value);
    uint16_t SendP(uint16_t code, int16_t axis, int16_t word, int32_t* out);
    uint16_t SendQ(uint16_t code);
    uint16_t SendR(uint16_t code, int16_t axis, int16_t word, int32_t value);
    uint16_t SendS(uint16_t code, int16_t axis, int16_t w1, int16_t w2, int16_t w3);
    // Takes the same parameters as SendC. MoveRelative goes through this one while the plain axis
    // settings use SendC, so the two should not be merged on the strength of their signatures.
    uint16_t SendT(uint16_t code, int16_t axis, float value);
    uint16_t SendU(uint16_t code, int16_t axis, int16_t w1, int16_t w2, float value);
    uint16_t SendV(uint16_t code, int16_t axis, int16_t w1, int16_t w2, int16_t* out);
    // The 5 is not enforced, because an array parameter is just a pointer. The caller must supply
    // five words, here and for SendX.
    uint16_t SendW(uint16_t code, const int16_t words[5], int32_t* out);
    uint16_t SendX(uint16_t code, const int16_t words[5], int32_t value);

    // ---- operations the back-end uses (commands.cpp) ----
    uint16_t GetFirmwareVersion(int32_t* version) { return SendL(0, version); }
    // Needs no axis, unlike CancelAxis, which has its own function code and packer.
    uint16_t CancelAll() { return SendQ(1); }
    uint16_t CancelAxis(int16_t axis) { return SendG(397, axis); }
    // From here on, each one-line operation adds only a function code and returns the packer's
    // status unchanged. The code alone tells the card which setting is meant: 3 and 104 differ in
    // nothing else, so a wrong number compiles and changes another setting.
    uint16_t SetAccel(int16_t axis, float v) { return SendC(3, axis, v); }
    uint16_t SetDecel(int16_t axis, float v) { return SendC(104, axis, v); }
    uint16_t SetSpeed(int16_t axis, float v) { return SendC(263, axis, v); }
    uint16_t SetFeedrate(int16_t axis, float v) { return SendC(382, axis, v); }
    uint16_t SetScale(int16_t axis, float v) { return SendC(117, axis, v); }
    uint16_t SetFeedOverride(int16_t axis, float v) { return SendC(154, axis, v); }
    uint16_t SetFollowErrorLimit(int16_t axis, float v) { return SendC(306, axis, v); }
    uint16_t SetKDeriv(int16_t axis, float v) { return SendC(230, axis, v); }
    uint16_t SetKInt(int16_t axis, float v) { return SendC(234, axis, v); }
    uint16_t SetKIntRange(int16_t axis, float v) { return SendC(236, axis, v); }
    uint16_t SetKProp(int16_t axis, float v) { return SendC(240, axis, v); }
    uint16_t SetKVel(int16_t axis, float v) { return SendC(242, axis, v); }
    uint16_t SetKVelFF(int16_t axis, float v) { return SendC(244, axis, v); }
    uint16_t SetParam186(int16_t axis, float v) { return SendC(186, axis, v); }
    uint16_t SetParam191(int16_t axis, float v) { return SendC(191, axis, v); }
    uint16_t SetParam312(int16_t axis, float v) { return SendC(312, axis, v); }
    uint16_t SetParam316(int16_t axis, float v) { return SendC(316, axis, v); }
    uint16_t SetParam368(int16_t axis, float v) { return SendC(368, axis, v); }
    // The channel travels in the place where the other SendC operations put the axis.
    uint16_t SetDacOutput(int16_t channel, float percent) { return SendC(92, channel, percent); }
    uint16_t SetParam439(int16_t axis, int16_t w) { return SendD(439, axis, w); }
    uint16_t SetAdcMode(int16_t channel, int16_t w) { return SendD(12, channel, w); }
    uint16_t SetParam36(int16_t axis, int16_t w) { return SendD(36, axis, w); }
    uint16_t SetParam38(int16_t axis, int16_t w) { return SendD(38, axis, w); }
    uint16_t SetAxisConfig(int16_t axis, int16_t w) { return SendD(76, axis, w); }
    uint16_t SetParam81(int16_t axis, int16_t w) { return SendD(81, axis, w); }
    uint16_t SetParam110(int16_t axis, int16_t w) { return SendD(110, axis, w); }
    uint16_t SetStopInput(int16_t axis, int16_t w) { return SendD(129, axis, w); }
    uint16_t SetParam152(int16_t axis, int16_t w) { return SendD(152, axis, w); }
    uint16_t SetParam184(int16_t axis, int16_t w) { return SendD(184, axis, w); }
    uint16_t SetHomeInput(int16_t axis, int16_t w) { return SendD(188, axis, w); }
    uint16_t SetLimitInputA(int16_t axis, int16_t w) { return SendD(248, axis, w); }
    uint16_t SetParam250(int16_t axis, int16_t w) { return SendD(250, axis, w); }
    uint16_t SetLimitInputB(int16_t axis, int16_t w) { return SendD(253, axis, w); }
    uint16_t SetParam257(int16_t axis, int16_t w) { return SendD(257, axis, w); }
    uint16_t SetParam261(int16_t axis, int16_t w) { return SendD(261, axis, w); }
    uint16_t SetMoveBufferID(int16_t axis, int16_t w) { return SendD(271, axis, w); }
    uint16_t SetParam274(int16_t axis, int16_t w) { return SendD(274, axis, w); }
    uint16_t SetParam314(int16_t axis, int16_t w) { return SendD(314, axis, w); }
    uint16_t SetParam322(int16_t axis, int16_t w) { return SendD(322, axis, w); }
    uint16_t SetParam378(int16_t axis, int16_t w) { return SendD(378, axis, w); }
    // Here the first argument is a node, not an axis. SetNodeRelay addresses a node too, but with
    // code 39 and a 32-bit value.
    uint16_t SetNodeRelayMode(int16_t node, int16_t w) { return SendD(437, node, w); }
    uint16_t SetLatchInput(int16_t axis, int16_t w) { return SendD(401, axis, w); }
    uint16_t SetLatchMode(int16_t axis, int16_t w) { return SendD(403, axis, w); }
    uint16_t SetStopState(int16_t axis, int16_t w) { return SendD(405, axis, w); }
    // These readings are 32 bits wide and need an int32_t to land in, unlike the 16-bit results
    // fetched through SendA.
    uint16_t GetAxisError(int16_t axis, int32_t* v) { return SendE(28, axis, v); }
    uint16_t GetAxisMode(int16_t axis, int32_t* v) { return SendE(30, axis, v); }
    uint16_t GetAxisStatus(int16_t axis, int32_t* v) { return SendE(31, axis, v); }
    // Addresses a bank of inputs rather than an axis. SetActiveInputLevels uses the next code,
    // 215, for the same bank number.
    uint16_t GetActiveInputLevels(int16_t bank, int32_t* v) { return SendE(214, bank, v); }
    uint16_t GetPosition(int16_t axis, int32_t* v) { return SendE(301, axis, v); }
    uint16_t GetVelocity(int16_t axis, int32_t* v) { return SendE(422, axis, v); }
    // SendF carries a full 32-bit value, so these settings are not cut to 16 bits as those sent
    // through SendD are.
    uint16_t SetNodeRelay(int16_t node, int32_t v) { return SendF(39, node, v); }
    uint16_t SetAxisEnable(int16_t axis, int32_t v) { return SendF(108, axis, v); }
    uint16_t SetActiveInputLevels(int16_t bank, int32_t v) { return SendF(215, bank, v); }
    uint16_t SetActiveOutputLevels(int16_t bank, int32_t v) { return SendF(297, bank, v); }
    uint16_t SetDigitalOutput(int16_t index, int32_t v) { return SendF(295, index, v); }
    uint16_t SetPosition(int16_t axis, int32_t v) { return SendF(302, axis, v); }
    uint16_t SetDriveEnable(int16_t axis, int32_t v) { return SendF(329, axis, v); }
    uint16_t ResetAxis(int16_t axis) { return SendG(57, axis); }
    // Despite the Set in its name, this takes no value: SendG is given only the code and the axis.
    // SetParam324 works the same way.
    uint16_t SetParam255(int16_t axis) { return SendG(255, axis); }
    uint16_t SetParam324(int16_t axis) { return SendG(324, axis); }
    uint16_t GetParam118(int16_t axis, float* v) { return SendB(118, axis, v); }
    uint16_t GetParam189(int16_t axis, float* v) { return SendB(189, axis, v); }
    uint16_t GetIdle(int16_t axis, int32_t* v) { return SendJ(205, axis, v); }
    uint16_t GetDriveEnable(int16_t axis, int32_t* v) { return SendJ(328, axis, v); }
    // Reads back through code 270 what SetMoveBufferID writes through code 271; both use a 16-bit
    // value.
    uint16_t GetMoveBufferID(int16_t axis, int16_t* v) { return SendA(270, axis, v); }
    uint16_t GetParam275(int16_t axis, int16_t* v) { return SendA(275, axis, v); }
    // The index selects which item is read and takes the axis position of SendA.
    uint16_t GetSystemInfo(int16_t index, int16_t* v) { return SendA(284, index, v); }
    uint16_t GetParam313(int16_t axis, int16_t* v) { return SendA(313, axis, v); }
    // The bus fills the axis position, followed by node and type. All three are int16_t, so
    // swapped arguments compile without a warning.
    uint16_t SetCanNodeType(int16_t bus, int16_t node, int16_t type) { return SendM(283, bus, node, type); }
    uint16_t ReadCanInputs(int16_t bus, int16_t node, int32_t* v) { return SendP(343, bus, node, v); }
    uint16_t ReadCanOutputs(int16_t bus, int16_t node, int32_t* v) { return SendP(350, bus, node, v); }
    uint16_t MoveRelative(int16_t axis, float distance) { return SendT(276, axis, distance); }
    uint16_t SetParam157(int16_t axis, float v) { return SendT(157, axis, v); }

    // Special packings.
    uint16_t MoveArc(int16_t axis1, int16_t axis2, float centre1, float centre2, float angle);
    // The caller must provide all 26 values, 104 bytes; the array size in the signature is not
    // checked.
    uint16_t ReadSystemBlock(int32_t block[26]);
    uint16_t WriteSystemBlock(const int32_t block[26]);
    // axes must hold at least count entries.
    uint16_t Go(int16_t count, const int16_t* axes);
    uint16_t MoveMulti(uint16_t code, int16_t count, const int16_t* axes, const float* values);
    // MoveMulti with code 420 filled in. One count covers both arrays, so each needs that many
    // entries.
    uint16_t MoveVector(int16_t count, const int16_t* axes, const float* positions) {
        return MoveMulti(420, count, axes, positions);
    }
    uint16_t WriteCanOutputs(int16_t bus, int16_t node, int16_t word, int32_t value);
    uint16_t SetParam317(int16_t axis, const float* table1, const float* table2);
    uint16_t ReadParameter(int16_t number, float first, float* value);
    uint16_t WriteParameter(int16_t number, float first, float value);
    uint16_t EnableEvent13(int16_t on);

    // Further special packings (commands_special.cpp), named by what they
    // carry; `code` is the operation's function code.
    uint16_t AxisWordToReal(uint16_t code, int16_t axis, int16_t word, float* out);                  // 71, 495
    uint16_t AxisWordReal(uint16_t code, int16_t axis, int16_t word, float value);                   // 72, 496
    uint16_t AxisWordsToReal(uint16_t code, int16_t axis, int16_t w1, int16_t w2, float* out);       // 330, 332
    uint16_t AxisWordToWidened(uint16_t code, int16_t axis, int16_t word, int32_t* out);             // 280, 339
    uint16_t AxisWordsToWidened(uint16_t code, int16_t axis, int16_t w1, int16_t w2, int32_t* out);  // 344, 356
    uint16_t ReadWidened(uint16_t code, int32_t* out);                                               // 429, 121
    uint16_t ReadWordIfOk(uint16_t code, int16_t* out);                                              // 278
    uint16_t ReadLongIfOk(uint16_t code, int32_t* out);                                              // 300
    uint16_t ReadTwoWords(int16_t* first, int16_t* second);                                          // 595
    uint16_t ReadAxisTwoWords(int16_t axis, int16_t* first, int16_t* second);                        // 598
    // The caller's array must have room for all eight words, since only a pointer is passed.
    uint16_t ReadEightWords(int16_t axis, int16_t word, int16_t values[8]);                          // 601
    uint16_t SendAxisFlagged(int16_t axis);                                                          // 446
    uint16_t GoWithResult(int16_t count, const int16_t* axes, int32_t* out);                         // 291
    uint16_t SendTable(uint16_t code, int16_t axis, int16_t w1, int16_t w2, const float* table);     // 49, 388
    uint16_t SendTables(int16_t axis, const float* table1, const float* table2);                     // 52
    uint16_t SendThreeTables(int16_t axis, const float* t1, const float* t2, const float* t3);       // 393
    uint16_t ReadTable(int16_t axis, int16_t word, float* table, size_t capacity);                   // 456 with 457
    uint16_t ReadName(int16_t axis, char* text, size_t capacity);                                    // 507
    uint16_t WriteName(int16_t axis, const char* text);                                              // 508
    uint16_t SendIndexedText(int16_t index, const char* text, int16_t* out);                         // 411
    // The sizes 3, 16 and 9 are what the caller must provide. The compiler does not enforce them,
    // and a shorter array would be overrun by a full record.
    uint16_t ReadAxisRecord(int16_t axis, int32_t values[3], char first[16], char second[9]);        // 359
    uint16_t ReadWordRealRealWord(int16_t* w1, float* r1, float* r2, int16_t* w2);                   // 499
    uint16_t ReadParameterWord(int16_t number, int16_t* value);                                      // slot 220
    uint16_t WriteParameterWord(int16_t number, int16_t value);                                      // slot 221
    uint16_t ReadAxisParameter(int16_t axis, float* value);                                          // slot 227
    uint16_t WriteAxisParameter(int16_t axis, float value);                                          // slot 228
    uint16_t ReadVersioned(int16_t axis, int32_t* value);                                            // 603 / 292
    uint16_t WriteVersioned(int16_t axis, int32_t value);                                            // 604 / 293

protected:
    // Takes over the synchronisation object, which must not be null because sync() dereferences it
    // without a test. Being protected, it leaves the choice of that object to the derived class.
    CController(int32_t class_code, std::unique_ptr<CSynchronisation> sync);

    // Sends a move command again while the card's move buffer is full.
    uint16_t TransactMove(const ControllerRequest& request);
    // Never retries on a full move buffer; moves need SendBytes with move set. Braces reject a
    // silent conversion from int16_t to uint32_t, so signed arguments go through widen(), which
    // turns -1 into 0xFFFFFFFF.
    uint16_t Send(uint16_t code, std::initializer_list<uint32_t> transmit, uint32_t* receive, int receive_values);
    // Both counts are in 32-bit values, not bytes. The move flag chooses between a single Transact
    // and the repeating TransactMove.
    uint16_t SendBytes(uint16_t code, const uint32_t* transmit, int transmit_values, uint32_t* receive,
                       int receive_values, bool move);

    // Boot-loader primitives (boot_loader.cpp) for the dual-port classes.
    uint16_t BootLoaderCommand(uint16_t command);
    uint16_t LoadCoffByBootLoader(const std::filesystem::path& path, int load_mode);

    // The reference is valid only as long as this object lives. The console methods build their
    // lock scopes from it.
    CSynchronisation& sync() { return *sync_; }

    // Set once by the constructor; nothing in the base class changes it afterwards.
    int32_t class_code_;
    int16_t card_address_ = 0;

private:
    std::unique_ptr<CSynchronisation> sync_;
    // Consulted only by TransactMove in the base class's request path, so a plain Send is not
    // interrupted by it.
    AbortCallback abort_;
    CLogFile log_;
};

// Widens a 16-bit value with its sign, as every integer argument is sent.
inline uint32_t widen(int16_t value) { return static_cast<uint32_t>(static_cast<int32_t>(value)); }

}  // namespace nextmove
