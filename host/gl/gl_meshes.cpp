/*
 * Uploads three unit meshes that share one instance buffer, plus a plain square, and draws them.
 * Attributes 0 and 1 are position and normal per vertex; attributes 2 to 6 come from Instance, one
 * set per instance. uploadInstances must fill the buffer before drawInstances, which repoints
 * those attributes at the first instance wanted before each draw.
 */
#include "gl_meshes.h"

#include <epoxy/gl.h>

#include "shape_meshes.h"

namespace {

// With the VAO and the instance buffer bound: the shapes from `first` on.
void pointInstancesAt(std::size_t first) {
  // Byte offset into the instance buffer. For example, first = 10 gives 10 * sizeof(Instance) +
  // offset, so the draw starts at instance 10 without a base-instance draw call.
  const auto at = [first](std::size_t offset) {
    return reinterpret_cast<const void*>(first * sizeof(Instance) + offset);
  };
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  // The model matrix goes in as three rows of four floats, one row each on attributes 2, 3 and 4.
  for (GLuint row = 0; row < 3; ++row)
    glVertexAttribPointer(2 + row, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(Instance, model) + row * 4 * sizeof(float)));
  glVertexAttribPointer(5, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, scale)));
  glVertexAttribPointer(6, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
}

// The mesh's vertices and triangles, and the instance attributes when it is drawn per shape.
template <typename Mesh>
void upload(Mesh& mesh, const MeshData& data, GLuint instances) {
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glGenBuffers(1, &mesh.ebo);
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(unsigned)), data.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, normal)));
  // Only shape meshes get per-instance attributes; a divisor of 1 advances them once per instance
  // rather than once per vertex.
  if (instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    for (GLuint attribute = 2; attribute <= 6; ++attribute) {
      glEnableVertexAttribArray(attribute);
      glVertexAttribDivisor(attribute, 1);
    }
    pointInstancesAt(0);
  }
  glBindVertexArray(0);
  mesh.count = static_cast<int>(data.indices.size());
}

template <typename Mesh>
void release(Mesh& mesh) {
  glDeleteBuffers(1, &mesh.vbo);
  glDeleteBuffers(1, &mesh.ebo);
  glDeleteVertexArrays(1, &mesh.vao);
  // Zeroed names make a second release delete nothing, since GL ignores name 0.
  mesh = {};
}

}  // namespace

void GlMeshes::init() {
  glGenBuffers(1, &instances_);
  upload(shapes_[static_cast<std::size_t>(MeshKind::Box)], boxMesh(), instances_);
  upload(shapes_[static_cast<std::size_t>(MeshKind::Sphere)], sphereMesh(), instances_);
  upload(shapes_[static_cast<std::size_t>(MeshKind::Cylinder)], cylinderMesh(), instances_);
  upload(square_, squareMesh(), 0);
  // A core context needs a bound vertex array to draw, even when the shader reads no attributes.
  glGenVertexArrays(1, &emptyVao_);
}

void GlMeshes::release() {
  // instances_ is zero before init() and after a release, so release() can be called again without
  // effect.
  if (!instances_) return;
  for (Mesh& mesh : shapes_) ::release(mesh);
  ::release(square_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteBuffers(1, &instances_);
  emptyVao_ = instances_ = 0;
}

void GlMeshes::uploadInstances(std::span<const Instance> instances) const {
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  // An empty span's data() need not be null, so nullptr is passed explicitly along with the zero
  // size.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size_bytes()),
               instances.empty() ? nullptr : instances.data(), GL_STREAM_DRAW);
}

void GlMeshes::drawInstances(MeshKind kind, std::size_t first, std::size_t count) const {
  const Mesh& mesh = shapes_[static_cast<std::size_t>(kind)];
  glBindVertexArray(mesh.vao);
  // glVertexAttribPointer takes whichever buffer is bound to GL_ARRAY_BUFFER at call time, so the
  // instance buffer is bound first.
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  pointInstancesAt(first);
  glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(count));
}

void GlMeshes::drawSquare() const {
  glBindVertexArray(square_.vao);
  glDrawElements(GL_TRIANGLES, square_.count, GL_UNSIGNED_INT, nullptr);
}

void GlMeshes::drawFullScreen() const {
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
}
