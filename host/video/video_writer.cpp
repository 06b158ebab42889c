#include "video_writer.h"

#include "ffmpeg_library.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "output_file.h"
#include "video_format.h"
#include "video_support.h"

namespace {

constexpr const char* kWhat = "film";
// What the container is written through: FFmpeg's buffer, emptied into the output file.
constexpr int kIoBufferSize = 64 * 1024;
// The largest numerator or denominator of a pace: any the window's keys make (60 doubled or
// halved) is exact.
constexpr int kPaceLimit = 1 << 20;

// The libraries that open() loaded.
const FfmpegLibrary& ff() {
  std::string loaded;
  return *loadFfmpeg(loaded);
}

std::string avReason(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ff().av_strerror(code, text, sizeof text);
  return text;
}

struct FreeMuxer {
  void operator()(AVFormatContext* muxer) const { ff().avformat_free_context(muxer); }
};
struct FreeCodec {
  void operator()(AVCodecContext* codec) const { ff().avcodec_free_context(&codec); }
};
struct FreeFrame {
  void operator()(AVFrame* frame) const { ff().av_frame_free(&frame); }
};
struct FreePacket {
  void operator()(AVPacket* packet) const { ff().av_packet_free(&packet); }
};
struct FreeScaler {
  void operator()(SwsContext* scaler) const { ff().sws_freeContext(scaler); }
};
struct FreeIo {
  void operator()(AVIOContext* io) const {
    ff().av_freep(&io->buffer);
    ff().avio_context_free(&io);
  }
};
struct FreeDictionary {
  void operator()(AVDictionary* dictionary) const { ff().av_dict_free(&dictionary); }
};
using Dictionary = std::unique_ptr<AVDictionary, FreeDictionary>;

// "key=value:key=value" as FFmpeg's options; false when the text is not of that form.
bool parseOptions(std::string_view text, Dictionary& options) {
  AVDictionary* parsed = nullptr;
  const int result = ff().av_dict_parse_string(&parsed, std::string(text).c_str(), "=", ":", 0);
  options.reset(parsed);
  return result >= 0;
}

// The first option that nothing took, as "'key'".
std::string leftOver(const Dictionary& options) {
  const AVDictionaryEntry* entry =
      ff().av_dict_get(options.get(), "", nullptr, AV_DICT_IGNORE_SUFFIX);
  return entry ? std::string("'") + entry->key + "'" : std::string();
}

// The container's bytes go to the output file. Newer FFmpeg passes them as const: the template
// takes either.
template <typename Bytes>
int writeOut(void* output, Bytes data, int size) {
  return static_cast<OutputFile*>(output)->write(
             {reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)})
             ? size
             : AVERROR(EIO);
}

int64_t seekOut(void* opaque, int64_t offset, int whence) {
  auto* output = static_cast<OutputFile*>(opaque);
  whence &= ~AVSEEK_FORCE;
  if (whence == AVSEEK_SIZE) {
    const long long at = output->seek(0, SEEK_CUR);
    const long long size = output->seek(0, SEEK_END);
    if (at < 0 || size < 0 || output->seek(at, SEEK_SET) < 0) return AVERROR(EIO);
    return size;
  }
  const long long at = output->seek(offset, whence);
  return at < 0 ? AVERROR(EIO) : at;
}

}  // namespace

struct VideoWriter::Impl {
  OutputFile output{kWhat, OutputFile::OnFailure::Remove};
  const VideoFormat* format = nullptr;
  std::unique_ptr<AVFormatContext, FreeMuxer> muxer;
  std::unique_ptr<AVIOContext, FreeIo> io;
  std::unique_ptr<AVCodecContext, FreeCodec> codec;
  std::unique_ptr<AVFrame, FreeFrame> frame;
  std::unique_ptr<AVPacket, FreePacket> packet;
  std::unique_ptr<SwsContext, FreeScaler> scaler;
  AVStream* stream = nullptr;
  int width = 0, height = 0;              // the pictures'
  int scaledWidth = 0, scaledHeight = 0;  // what the scaler takes
  Image padded;                           // a picture of odd size, made even
  long frames = 0;
  bool started = false;   // the container's header is written
  bool finished = false;  // finish() was called

  bool makeEncoder(const std::string& path, double fps, std::string_view options,
                   std::string& error);
  bool makeOutput(const std::string& path, std::string& error);
  bool start();
  bool encode(const AVFrame* picture);
  bool makeScaler(int fromWidth, int fromHeight);
  const Image& even(const Image& image);
  // An encoder's or container's error: the film is failed (unless a write already failed it).
  bool fail(const std::string& what, int code) { return output.fail(what + ": " + avReason(code)); }
  bool ok() const { return output.isOpen() && !output.failed() && !finished; }
};

VideoWriter::VideoWriter() : impl_(std::make_unique<Impl>()) {}

VideoWriter::~VideoWriter() = default;

long VideoWriter::frames() const {
  return impl_->frames;
}

bool VideoWriter::open(const std::string& path, int width, int height, double fps,
                       std::string& error, std::string_view encoderOptions) {
  Impl& film = *impl_;
  const std::string name = "cannot write " + outputName(kWhat, path) + ": ";
  if (std::string why; !videoSupported(path, why) || !loadFfmpeg(why)) {
    error = name + why;
    return false;
  }
  film.format = videoFormatFor(path);
  if (width <= 0 || height <= 0 || !(fps > 0) || !std::isfinite(fps)) {
    error = name + "no pictures to film";
    return false;
  }
  film.width = width;
  film.height = height;
  return film.makeEncoder(path, fps,
                          encoderOptions.empty() ? film.format->encoderOptions : encoderOptions,
                          error) &&
         film.makeOutput(path, error);
}

bool VideoWriter::Impl::makeEncoder(const std::string& path, double fps, std::string_view options,
                                    std::string& error) {
  const std::string name = "cannot write " + outputName(kWhat, path) + ": ";
  const AVCodec* encoder = ff().avcodec_find_encoder_by_name(format->encoder);
  if (!encoder) {
    error = name + "this FFmpeg has no " + format->codec + " encoder (" + format->encoder + ")";
    return false;
  }
  AVFormatContext* made = nullptr;
  int result = ff().avformat_alloc_output_context2(&made, nullptr, format->container, nullptr);
  muxer.reset(made);
  codec.reset(ff().avcodec_alloc_context3(encoder));
  frame.reset(ff().av_frame_alloc());
  packet.reset(ff().av_packet_alloc());
  if (result < 0 || !muxer || !codec || !frame || !packet) {
    error = name + "this FFmpeg cannot write " + format->container + " files";
    return false;
  }

  const AVRational pace = ff().av_d2q(fps, kPaceLimit);
  codec->width = width + width % 2;
  codec->height = height + height % 2;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = av_inv_q(pace);
  codec->framerate = pace;
  // the pictures' sRGB as HD video's colours, in the range players expect
  codec->color_range = AVCOL_RANGE_MPEG;
  codec->colorspace = AVCOL_SPC_BT709;
  codec->color_primaries = AVCOL_PRI_BT709;
  codec->color_trc = AVCOL_TRC_BT709;
  if (muxer->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

  Dictionary settings;
  if (!parseOptions(options, settings)) {
    error = name + "encoder options '" + std::string(options) + "' are not key=value:key=value";
    return false;
  }
  AVDictionary* unused = settings.release();
  result = ff().avcodec_open2(codec.get(), encoder, &unused);
  settings.reset(unused);
  if (result < 0) {
    error = name + "the " + format->codec + " encoder refused: " + avReason(result);
    return false;
  }
  if (const std::string option = leftOver(settings); !option.empty()) {
    error = name + "the " + format->codec + " encoder has no option " + option;
    return false;
  }

  stream = ff().avformat_new_stream(muxer.get(), nullptr);
  if (!stream || ff().avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0) {
    error = name + "cannot make the film's stream";
    return false;
  }
  stream->time_base = codec->time_base;
  stream->avg_frame_rate = pace;

  frame->format = codec->pix_fmt;
  frame->width = codec->width;
  frame->height = codec->height;
  if (!makeScaler(codec->width, codec->height) || ff().av_frame_get_buffer(frame.get(), 0) < 0) {
    error = name + "cannot convert its pictures";
    return false;
  }
  return true;
}

// Converts pictures of width x height to the film's colours and size.
bool VideoWriter::Impl::makeScaler(int fromWidth, int fromHeight) {
  scaler.reset(ff().sws_getContext(fromWidth, fromHeight, AV_PIX_FMT_RGBA, codec->width,
                                   codec->height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                   nullptr, nullptr));
  if (!scaler) return false;
  scaledWidth = fromWidth;
  scaledHeight = fromHeight;
  const int* bt709 = ff().sws_getCoefficients(SWS_CS_ITU709);
  // full-range RGB in, video's range out
  ff().sws_setColorspaceDetails(scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
  return true;
}

bool VideoWriter::Impl::makeOutput(const std::string& path, std::string& error) {
  if (!output.open(path, error)) return false;
  auto* buffer = static_cast<unsigned char*>(ff().av_malloc(kIoBufferSize));
  io.reset(buffer ? ff().avio_alloc_context(buffer, kIoBufferSize, 1, &output, nullptr, writeOut,
                                            output.seekable() ? seekOut : nullptr)
                  : nullptr);
  if (!io) {
    ff().av_free(buffer);
    error = "cannot write " + outputName(kWhat, path) + ": out of memory";
    output.discard();
    return false;
  }
  muxer->pb = io.get();
  muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
  return true;
}

// The header goes out with the first picture (or at the end of a film of none): until then a file
// that was already there keeps its text.
bool VideoWriter::Impl::start() {
  started = true;
  Dictionary settings;
  if (!output.seekable()) parseOptions(format->streamOptions, settings);
  AVDictionary* unused = settings.release();
  const int result = ff().avformat_write_header(muxer.get(), &unused);
  settings.reset(unused);
  return result < 0 ? fail("cannot start the film", result) : !output.failed();
}

// Hands the picture to the encoder (nullptr: the end) and writes the packets it gives back.
bool VideoWriter::Impl::encode(const AVFrame* picture) {
  int result = ff().avcodec_send_frame(codec.get(), picture);
  if (result < 0) return fail("cannot encode a picture", result);
  for (;;) {
    result = ff().avcodec_receive_packet(codec.get(), packet.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) break;
    if (result < 0) return fail("cannot encode a picture", result);
    ff().av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    result = ff().av_interleaved_write_frame(muxer.get(), packet.get());
    if (output.failed()) return false;
    if (result < 0) return fail("cannot write a picture", result);
  }
  return !output.failed();
}

// The picture with its last column and row repeated to an even width and height.
const Image& VideoWriter::Impl::even(const Image& image) {
  if (width % 2 == 0 && height % 2 == 0) return image;
  const int w = codec->width, h = codec->height;
  padded.width = w;
  padded.height = h;
  padded.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
  const std::size_t row = std::size_t(width) * 4;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* from = &image.rgba[std::size_t(std::min(y, height - 1)) * row];
    std::uint8_t* to = &padded.rgba[std::size_t(y) * std::size_t(w) * 4];
    std::memcpy(to, from, row);
    if (w > width) std::memcpy(to + row, from + row - 4, 4);
  }
  return padded;
}

bool VideoWriter::write(const Image& image) {
  Impl& film = *impl_;
  if (!film.ok()) return false;
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != std::size_t(image.width) * std::size_t(image.height) * 4) {
    return film.output.fail("no picture to film");
  }
  if (!film.started && !film.start()) return false;
  // the encoder may still hold the last picture's memory: this one gets its own where it does
  int result = ff().av_frame_make_writable(film.frame.get());
  if (result < 0) return film.fail("cannot convert a picture", result);
  // a picture of the film's own size is made even; one of another size (a window resized during
  // the film) is scaled to the film's
  const bool own = image.width == film.width && image.height == film.height;
  const Image& source = own ? film.even(image) : image;
  if ((source.width != film.scaledWidth || source.height != film.scaledHeight) &&
      !film.makeScaler(source.width, source.height)) {
    return film.output.fail("cannot convert a picture of " + std::to_string(image.width) + "x" +
                            std::to_string(image.height));
  }
  const std::uint8_t* rows[] = {source.rgba.data()};
  const int strides[] = {source.width * 4};
  ff().sws_scale(film.scaler.get(), rows, strides, 0, source.height, film.frame->data,
                 film.frame->linesize);
  film.frame->pts = film.frames;
  if (!film.encode(film.frame.get())) return false;
  ++film.frames;
  return true;
}

bool VideoWriter::finish(std::string& error) {
  Impl& film = *impl_;
  if (film.finished || !film.output.isOpen()) {
    error = "cannot write " + outputName(kWhat, film.output.path()) + ": it is not open";
    return false;
  }
  film.finished = true;
  if (!film.started && !film.output.failed()) {
    // no player reads a film of no pictures: it goes as one never started
    film.output.discard();
    return true;
  }
  if (!film.output.failed()) {
    film.encode(nullptr);
    if (!film.output.failed()) {
      const int result = ff().av_write_trailer(film.muxer.get());
      if (result < 0) film.fail("cannot end the film", result);
    }
    ff().avio_flush(film.io.get());
  }
  return film.output.close(error);
}
