/*
 * Decodes a film file with FFmpeg: readFilm opens the container, picks its best video stream and
 * records the codec name, size, frame rate and a stream-derived duration, then sends each of that
 * stream's packets to the decoder and drains every finished frame through receive, which converts
 * it to RGBA with toRgba. A Reader owns all the FFmpeg objects, so every early return frees them.
 * Once packets run out, a null packet flushes the decoder so the frames it held back still arrive.
 */
#include "film_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

struct Reader {
  AVFormatContext* demuxer = nullptr;
  AVCodecContext* decoder = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* scaler = nullptr;
  ~Reader() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&decoder);
    avformat_close_input(&demuxer);
  }
};

// The decoded picture in RGBA, its colours read back with the matrix and range the stream says.
Image toRgba(Reader& reader) {
  const AVFrame& frame = *reader.frame;
  reader.scaler = sws_getCachedContext(
      reader.scaler, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
      frame.width, frame.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  // BT.709 streams use its matrix and all others the default; JPEG range means full-range input,
  // the output is full-range RGB, and brightness 0 with contrast and saturation 1 << 16 (1.0 in
  // 16.16 fixed point) leave colours unchanged.
  const int space = frame.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
  const int* table = sws_getCoefficients(space);
  sws_setColorspaceDetails(reader.scaler, table, frame.color_range == AVCOL_RANGE_JPEG, table, 1, 0,
                           1 << 16, 1 << 16);
  Image image{frame.width, frame.height,
              std::vector<std::uint8_t>(std::size_t(frame.width) * frame.height * 4)};
  std::uint8_t* rows[] = {image.rgba.data()};
  const int strides[] = {image.width * 4};
  sws_scale(reader.scaler, frame.data, frame.linesize, 0, frame.height, rows, strides);
  return image;
}

bool receive(Reader& reader, DecodedFilm& film, std::string& error) {
  for (;;) {
    const int result = avcodec_receive_frame(reader.decoder, reader.frame);
    // EAGAIN means the decoder needs another packet and EOF follows the flush; both end the drain
    // as a success.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) {
      error = "cannot decode a picture";
      return false;
    }
    film.pictures.push_back(toRgba(reader));
  }
}

}  // namespace

bool readFilm(const std::string& path, DecodedFilm& film, std::string& error) {
  Reader reader;
  if (avformat_open_input(&reader.demuxer, path.c_str(), nullptr, nullptr) < 0 ||
      avformat_find_stream_info(reader.demuxer, nullptr) < 0) {
    error = "no film: " + path;
    return false;
  }
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(reader.demuxer, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0 || !codec) {
    error = "no video stream in " + path;
    return false;
  }
  const AVStream* stream = reader.demuxer->streams[index];
  film.codec = avcodec_get_name(stream->codecpar->codec_id);
  film.width = stream->codecpar->width;
  film.height = stream->codecpar->height;
  film.fps = av_q2d(stream->r_frame_rate);
  // Only a duration the demuxer took from the stream is kept; any other estimate leaves seconds as
  // the caller had it, -1 by default.
  if (reader.demuxer->duration != AV_NOPTS_VALUE &&
      reader.demuxer->duration_estimation_method == AVFMT_DURATION_FROM_STREAM) {
    film.seconds = double(reader.demuxer->duration) / AV_TIME_BASE;
  }
  reader.decoder = avcodec_alloc_context3(codec);
  if (avcodec_parameters_to_context(reader.decoder, stream->codecpar) < 0 ||
      avcodec_open2(reader.decoder, codec, nullptr) < 0) {
    error = "cannot decode " + film.codec;
    return false;
  }
  while (av_read_frame(reader.demuxer, reader.packet) >= 0) {
    // Packets of other streams are dropped with sent left at 0; the packet is unreferenced before
    // the check so av_read_frame can fill it again.
    const bool ours = reader.packet->stream_index == index;
    const int sent = ours ? avcodec_send_packet(reader.decoder, reader.packet) : 0;
    av_packet_unref(reader.packet);
    if (sent < 0) {
      error = "a damaged packet in " + path;
      return false;
    }
    if (!receive(reader, film, error)) return false;
  }
  avcodec_send_packet(reader.decoder, nullptr);
  return receive(reader, film, error);
}
