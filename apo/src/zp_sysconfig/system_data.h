// The HRIR and VBAP data file "ZP3DSystem.bin": HRIR pairs at N directions and
// a triangle mesh over them. Little-endian, no alignment between fields.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "the data file is read and written by copying little-endian fields");

inline constexpr char kSystemDataFileName[] = "ZP3DSystem.bin";
inline constexpr uint32_t kHrirLength = 4096;
inline constexpr int32_t kMaxTrailingText = 1024;

// One triangle as stored: three 1-based pair numbers, then the row-major inverse
// of the matrix whose columns are the vertices' unit direction vectors.
#pragma pack(push, 1)
struct TriangleRecord {
  int32_t indices[3];
  float matrix[9];
};
#pragma pack(pop)
static_assert(sizeof(TriangleRecord) == 48);
static_assert(offsetof(TriangleRecord, matrix) == 12);

// A triangle of the mesh with the triangles across its edges: neighbour k shares
// the edge opposite vertex k. -1 where no triangle does.
struct MeshNode {
  int32_t triangle = -1;
  int32_t neighbours[3] = {-1, -1, -1};
};

// Memory for the HRIR pairs. A pair holds 4096 taps, but a measured set's
// responses end after a few hundred: most of the tens of megabytes stay zero.
// Large blocks come straight from the kernel, whose fresh pages read as zeros
// and cost nothing until written, and growing the vector leaves its new values
// as the allocation gave them, so the reader writes only the taps that are
// not zero and the rest is never touched. Every allocation is zeros (small ones
// are cleared here). Growing the vector again after shrinking it would keep the
// old values: assign() or a fresh vector, never shrink-then-grow.
// Zeroed memory of `bytes`, and its release.
void* allocateUntouched(size_t bytes);
void releaseUntouched(void* p, size_t bytes) noexcept;
// Maps in the pages under [p, p + bytes) for writing, in one call. Where each
// page fault is dear (a virtual machine's costs tens of microseconds) that is
// far cheaper than the faults of a first write, page by page. Best effort: a
// kernel without it leaves the pages to fault as before, and says so: false.
bool populateForWriting(void* p, size_t bytes) noexcept;

template <typename T>
struct UntouchedAllocator {
  using value_type = T;
  UntouchedAllocator() = default;
  template <typename U>
  UntouchedAllocator(const UntouchedAllocator<U>&) noexcept {}

  T* allocate(size_t n) { return static_cast<T*>(allocateUntouched(n * sizeof(T))); }
  void deallocate(T* p, size_t n) noexcept { releaseUntouched(p, n * sizeof(T)); }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;  // no value: the allocation's zeros stay untouched
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const UntouchedAllocator&, const UntouchedAllocator&) { return true; }
  friend bool operator!=(const UntouchedAllocator&, const UntouchedAllocator&) { return false; }
};
using HrirStore = std::vector<float, UntouchedAllocator<float>>;

struct SystemData {
  uint8_t tag[4] = {0, 0, 0, 0};
  std::string name;
  std::vector<float> tableA;
  std::vector<float> tableB;
  int32_t spare = 0;
  uint32_t hrirLength = 0;
  HrirStore left;   // N x hrirLength, pair i at i * hrirLength
  HrirStore right;  // N x hrirLength
  std::vector<TriangleRecord> triangles;
  std::vector<MeshNode> nodes;
  std::string text;
  // Taps up to the last non-zero one of any response (set by the reader): the
  // rest of every response is zeros, which interpolation need not add up.
  uint32_t usedLength = 0;

  int32_t pairCount() const {
    return hrirLength == 0 ? 0 : static_cast<int32_t>(left.size() / hrirLength);
  }
  bool empty() const { return triangles.empty() || left.empty(); }
};

// Reads a whole file image. Rejects, with a reason in `error`, what would break
// the renderer: counts that are not positive or larger than the file, an HRIR
// length other than 4096, pair numbers outside 1..N and a file that ends early.
// The trailing text is optional and kept only when 0 <= M <= 1024.
[[nodiscard]] bool parseSystemData(const uint8_t* bytes, size_t size, SystemData& out,
                                   std::string& error);

// Neighbour k of each triangle: the triangle sharing both of its vertices other
// than vertex k.
void buildTriangleAdjacency(SystemData& data);

// The file image of data (the builder tool and the tests write files with it).
std::vector<uint8_t> serializeSystemData(const SystemData& data);
