// FFmpeg's libraries, opened when the first film is made rather than with the program: linked, they
// would load some 130 shared libraries (every codec's) into every run, some 60 ms of start-up and
// 28 MB, films or not.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <string>

// Every FFmpeg function the films call, with the library that has it.
#define CANNONCAR_FFMPEG_FUNCTIONS(X)         \
  X(avutil, av_strerror)                      \
  X(avutil, av_log_set_level)                 \
  X(avutil, av_malloc)                        \
  X(avutil, av_free)                          \
  X(avutil, av_freep)                         \
  X(avutil, av_d2q)                           \
  X(avutil, av_dict_parse_string)             \
  X(avutil, av_dict_get)                      \
  X(avutil, av_dict_free)                     \
  X(avutil, av_frame_alloc)                   \
  X(avutil, av_frame_free)                    \
  X(avutil, av_frame_get_buffer)              \
  X(avutil, av_frame_make_writable)           \
  X(swscale, sws_getContext)                  \
  X(swscale, sws_getCoefficients)             \
  X(swscale, sws_setColorspaceDetails)        \
  X(swscale, sws_scale)                       \
  X(swscale, sws_freeContext)                 \
  X(avcodec, avcodec_find_encoder_by_name)    \
  X(avcodec, avcodec_alloc_context3)          \
  X(avcodec, avcodec_open2)                   \
  X(avcodec, avcodec_free_context)            \
  X(avcodec, avcodec_parameters_from_context) \
  X(avcodec, avcodec_send_frame)              \
  X(avcodec, avcodec_receive_packet)          \
  X(avcodec, av_packet_alloc)                 \
  X(avcodec, av_packet_free)                  \
  X(avcodec, av_packet_rescale_ts)            \
  X(avformat, avformat_alloc_output_context2) \
  X(avformat, avformat_free_context)          \
  X(avformat, avformat_new_stream)            \
  X(avformat, avformat_write_header)          \
  X(avformat, av_interleaved_write_frame)     \
  X(avformat, av_write_trailer)               \
  X(avformat, avio_alloc_context)             \
  X(avformat, avio_context_free)              \
  X(avformat, avio_flush)

struct FfmpegLibrary {
#define CANNONCAR_FFMPEG_POINTER(library, name) decltype(&::name) name = nullptr;
  CANNONCAR_FFMPEG_FUNCTIONS(CANNONCAR_FFMPEG_POINTER)
#undef CANNONCAR_FFMPEG_POINTER
};

// Opens the libraries of the version this program was built with, once for the whole process, and
// silences their own lines on stderr; nullptr with why ("libavcodec.so.59 is not installed") when
// one of them or a function is missing.
const FfmpegLibrary* loadFfmpeg(std::string& why);
