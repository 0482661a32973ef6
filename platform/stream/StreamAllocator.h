#pragma once
// The allocator of stream buffers. Buffers of 2 MiB and more are mappings of their own, aligned
// to 2 MiB and advised to use huge pages: a game's data, its inflated lists and its sounds are
// megabytes, and filling fresh memory one 4 KiB page at a time costs a fault for each page.
// Smaller buffers come from the ordinary heap.
#include <cstddef>
#include <cstdint>
#include <new>

void* Stream_AllocateLarge(size_t bytes);  // nullptr when no mapping can be made
void Stream_FreeLarge(void* p, size_t bytes);

inline constexpr size_t Stream_LargeBuffer = size_t{2} << 20;

template <typename T>
struct TStreamAllocator {
  using value_type = T;
  TStreamAllocator() = default;
  template <typename U>
  TStreamAllocator(const TStreamAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (bytes < Stream_LargeBuffer) return static_cast<T*>(::operator new(bytes));
    void* p = Stream_AllocateLarge(bytes);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < Stream_LargeBuffer)
      ::operator delete(p);
    else
      Stream_FreeLarge(p, bytes);
  }
  template <typename U>
  bool operator==(const TStreamAllocator<U>&) const {
    return true;
  }
};
