/*
 * Builds each frame's trace line as JSON text in a reused string and writes it to an OutputFile
 * only once the line is complete. beginFrame starts the line with the frame number, pause and keys
 * and opens the draws array. Each draw appends one object to that array, while print collects its
 * strings to one side. endFrame splices the prints in ahead of the draws, closes the line and
 * writes it. writeHeader writes the first line before any frame, and close writes an end line
 * counting the frame lines.
 */
#include "trace.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "shown_text.h"
#include "trace_numbers.h"

namespace {

// The longest draw's text: 18 numbers and the names around them.
constexpr int kDrawRoom = 512;

// Copies the text without a terminator and returns the point just past it; the caller must have
// left room.
char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* putNumber(char* out, float value) {
  // JSON has no NaN or infinity, so these become null.
  if (!std::isfinite(value)) return put(out, "null");
  return writeTraceNumber(out, value);
}

// Writes into draw's fixed buffer; appendNumbers below does the same on a growing string for the
// header.
char* putNumbers(char* out, const float* values, int count) {
  *out++ = '[';
  for (int i = 0; i < count; ++i) {
    if (i) *out++ = ',';
    out = putNumber(out, values[i]);
  }
  *out++ = ']';
  return out;
}

void appendNumbers(std::string& out, const float* values, int count) {
  out += '[';
  for (int i = 0; i < count; ++i) {
    if (i) out += ',';
    appendJsonNumber(out, values[i]);
  }
  out += ']';
}

}  // namespace

void appendJsonNumber(std::string& out, float value) {
  char buffer[kTraceNumberRoom];
  // Appends from the start of the buffer up to the end pointer that putNumber returns.
  out.append(buffer, putNumber(buffer, value));
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80) {
      // A name from outside may be in any encoding: its bytes that are not UTF-8 are written as
      // text, so that the line stays valid JSON and the bytes can still be told.
      const std::size_t length = utf8CharacterLength(text.substr(i));
      // A length of 0 means this byte starts no valid UTF-8 character. Byte 0xff becomes the six
      // characters \\xff, which JSON reads back as \xff; those six plus the terminator fit in the
      // 8 bytes.
      if (length == 0) {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\\\x%02x", u);
        out += escaped;
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
    ++i;
  }
  out += '"';
}

TraceWriter::TraceWriter() : file_("trace", OutputFile::OnFailure::Remove) {}

bool TraceWriter::open(const std::string& path, std::string& error) {
  return file_.open(path, error);
}

void TraceWriter::writeHeader(const View& view, const float* viewOverride) {
  line_ = "{\"width\":" + std::to_string(view.width) +
          ",\"height\":" + std::to_string(view.height) + ",\"textures\":";
  appendJsonString(line_, view.textureDir);
  line_ += ",\"viewpoint\":{\"xyz\":";
  appendNumbers(line_, view.xyz, 3);
  line_ += ",\"hpr\":";
  appendNumbers(line_, view.hpr, 3);
  line_ += "}";
  // The override holds six floats: xyz first, then hpr from offset 3.
  if (viewOverride) {
    line_ += ",\"view\":{\"xyz\":";
    appendNumbers(line_, viewOverride, 3);
    line_ += ",\"hpr\":";
    appendNumbers(line_, viewOverride + 3, 3);
    line_ += "}";
  }
  line_ += "}\n";
  flushLine();
}

void TraceWriter::beginFrame(const FrameInfo& info) {
  // cleared, not replaced, so the line keeps its room from frame to frame
  line_.clear();
  line_ += "{\"frame\":";
  line_ += std::to_string(info.frame);
  line_ += ",\"pause\":";
  line_ += std::to_string(info.pause);
  line_ += ",\"keys\":[";
  bool first = true;
  for (const Key& key : info.keys) {
    if (!first) line_ += ',';
    first = false;
    // A key with no host key is written as its numeric code, and any other key by its host name.
    if (key.host == HostKey::None) {
      line_ += std::to_string(key.code);
    } else {
      appendJsonString(line_, hostKeyName(key.host));
    }
  }
  line_ += "],\"draws\":[";
  // Resetting these starts the new frame with no prints and no leading comma before its first
  // draw.
  prints_.clear();
  firstDraw_ = true;
}

void TraceWriter::draw(const DrawCall& call) {
  // built in one piece and added to the line at once
  char text[kDrawRoom];
  char* out = text;
  if (!firstDraw_) *out++ = ',';
  firstDraw_ = false;
  static constexpr std::string_view kOps[] = {"box", "sphere", "cylinder"};
  out = put(out, "{\"op\":\"");
  // The shape's value indexes kOps.
  out = put(out, kOps[static_cast<int>(call.shape)]);
  out = put(out, "\",\"pos\":");
  out = putNumbers(out, call.pos, 3);
  // The rotation without its row padding.
  const float rotation[9] = {call.R[0], call.R[1], call.R[2], call.R[4], call.R[5],
                             call.R[6], call.R[8], call.R[9], call.R[10]};
  out = put(out, ",\"R\":");
  out = putNumbers(out, rotation, 9);
  switch (call.shape) {
    case DrawCall::Shape::Box:
      out = put(out, ",\"sides\":");
      out = putNumbers(out, call.sides, 3);
      break;
    case DrawCall::Shape::Cylinder:
      // A cylinder writes its length and then falls through to add its radius; a sphere writes
      // only its radius.
      out = put(out, ",\"length\":");
      out = putNumber(out, call.length);
      [[fallthrough]];
    case DrawCall::Shape::Sphere:
      out = put(out, ",\"radius\":");
      out = putNumber(out, call.radius);
      break;
  }
  out = put(out, ",\"color\":");
  out = putNumbers(out, call.color, 3);
  out = put(out, ",\"texture\":");
  out = std::to_chars(out, out + kTraceNumberRoom, call.texture).ptr;
  *out++ = '}';
  line_.append(text, out);
}

void TraceWriter::print(std::string_view text) {
  if (!prints_.empty()) prints_ += ',';
  appendJsonString(prints_, text);
}

bool TraceWriter::close(std::string& error) {
  if (file_.isOpen() && !file_.failed()) {
    // Written only to an open file that has not failed, so a trace ends with this line only when
    // every write before it succeeded.
    line_ = "{\"end\":\"whole\",\"frames\":" + std::to_string(frames_) + "}\n";
    flushLine();
  }
  return file_.close(error);
}

void TraceWriter::endFrame() {
  // The prints sit before the draws in the line, though they come in among them.
  std::string::size_type draws = line_.find(",\"draws\":[");
  line_.insert(draws, ",\"prints\":[" + prints_ + "]");
  line_ += "]}\n";
  flushLine();
  // Counts the frame lines, for the total in close's end line.
  ++frames_;
}
