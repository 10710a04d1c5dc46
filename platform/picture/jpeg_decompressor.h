#pragma once
// libjpeg's decompression object over bytes in memory, destroyed with this object
// on every path. Every libjpeg error becomes EJPEG; warnings are dropped silently.
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

class JpegDecompressor {
public:
    JpegDecompressor(const unsigned char* data, std::size_t size);
    ~JpegDecompressor();
    JpegDecompressor(const JpegDecompressor&) = delete;
    JpegDecompressor& operator=(const JpegDecompressor&) = delete;

    jpeg_decompress_struct& Info() { return info_; }

    // Runs step(&Info()) with libjpeg's errors caught. libjpeg is C: an error leaves
    // the step by longjmp, and EJPEG is thrown only after the step's frames are
    // gone. So the step must hold nothing that needs destroying (plain values and
    // pointers only, a lambda capturing by reference is fine). After a failure the
    // object is fit only for destruction.
    template <typename Step>
    void Run(Step& step)
    {
        RunStep([](j_decompress_ptr info, void* context) { (*static_cast<Step*>(context))(info); }, &step);
    }

private:
    using StepFunction = void (*)(j_decompress_ptr info, void* context);

    struct ErrorTrap {
        jpeg_error_mgr manager;  // first, so libjpeg's err pointer leads back here
        std::jmp_buf jump;
        const char* abortMessage;  // set when we stop libjpeg ourselves
    };

    JpegDecompressor();
    void RunStep(StepFunction step, void* context);
    bool RunTrapped(StepFunction step, void* context);

    static void LeaveStep(j_common_ptr info);
    static void LimitScans(j_common_ptr info);

    jpeg_decompress_struct info_;
    ErrorTrap trap_;
    jpeg_progress_mgr progress_;
};
