/*
 * Keeps pairs sorted in linked leaves under inner nodes. A search follows the separators down to
 * one leaf; InsertAt puts the pair there, and when it halves a full leaf it hands the new one to
 * InsertChild, which may split nodes upwards as far as a new root. Erase unlinks a leaf it has
 * emptied, and RemoveChild takes it and the inner nodes emptied with it out of the tree. Nodes are
 * not merged. No leaf but a lone root is left empty, which the steps between leaves rely on. An
 * insertion or removal can make positions taken earlier stale.
 */
#include "functions/Support_DS_Tree.h"

#include <algorithm>
#include <string>
#include <utility>

#include "functions/Support_Data_Structures.h"

namespace {

bool Less(const RValue& a, const RValue& b) { return DS_Compare(a, b) < 0; }

// A slot left behind gives back its text.
void Reset(RValue& v) {
  v.kind = vkReal;
  v.val = 0;
  std::string().swap(v.str);
}

template <class N>
int32_t IndexOf(const CDS_Tree::RInner* inner, const N* node) {
  return static_cast<int32_t>(
      std::find(inner->child.begin(), inner->child.begin() + inner->count, node) -
      inner->child.begin());
}

}  // namespace

CDS_Tree::CDS_Tree() : i_root(new RLeaf) { i_first = i_last = static_cast<RLeaf*>(i_root); }

CDS_Tree::~CDS_Tree() { Free(i_root); }

void CDS_Tree::Free(RNode* node) {
  // RNode has no virtual destructor, so each node must be deleted as its own type.
  if (node->leaf) {
    delete static_cast<RLeaf*>(node);
    return;
  }
  auto* inner = static_cast<RInner*>(node);
  for (int32_t k = 0; k < inner->count; ++k) Free(inner->child[static_cast<size_t>(k)]);
  delete inner;
}

void CDS_Tree::Clear() {
  // Made first, so that a failed allocation leaves the tree as it was.
  auto* leaf = new RLeaf;
  Free(i_root);
  i_root = i_first = i_last = leaf;
  i_numb = 0;
}

void CDS_Tree::Assign(const CDS_Tree& data) {
  if (&data == this) return;
  Clear();
  // The pairs go in at the end without a comparison, so their order is kept whatever DS_Compare
  // says of them now.
  for (const RLeaf* leaf = data.i_first; leaf; leaf = leaf->next)
    for (int32_t k = 0; k < leaf->count; ++k)
      InsertAt(End(), leaf->key[static_cast<size_t>(k)], leaf->val[static_cast<size_t>(k)]);
}

// The leaf and index that a search for key reaches: the first key not below key, or (upper) the
// first key above it, within the leaf whose range holds key; the index may be the leaf's count.
template <bool upper>
CDS_Tree::RPosition CDS_Tree::Descend(const RValue& key) const {
  // true when the position lies at or before a key
  auto before = [&](const RValue& k) { return upper ? Less(key, k) : !Less(k, key); };
  const RNode* node = i_root;
  while (!node->leaf) {
    const auto* inner = static_cast<const RInner*>(node);
    // There is one separator fewer than children, so lo can end at the last child. At a separator
    // equal to key the lower search goes left and the upper one right: for key 4 and leaves [1 3]
    // and [4 5] split at 4, the lower search ends in the left leaf at index 2, its count.
    int32_t lo = 0, hi = inner->count - 1;
    while (lo < hi) {
      const int32_t mid = (lo + hi) / 2;
      if (before(inner->sep[static_cast<size_t>(mid)]))
        hi = mid;
      else
        lo = mid + 1;
    }
    node = inner->child[static_cast<size_t>(lo)];
  }
  auto* leaf = const_cast<RLeaf*>(static_cast<const RLeaf*>(node));
  int32_t lo = 0, hi = leaf->count;
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (before(leaf->key[static_cast<size_t>(mid)]))
      hi = mid;
    else
      lo = mid + 1;
  }
  return {leaf, lo};
}

CDS_Tree::RPosition CDS_Tree::LowerBound(const RValue& key) const {
  // The key sought may be the first of the next leaf; index 0 is valid there, since a leaf with a
  // neighbour is not empty.
  RPosition at = Descend<false>(key);
  return at.Valid() || !at.leaf->next ? at : RPosition{at.leaf->next, 0};
}

CDS_Tree::RPosition CDS_Tree::UpperBound(const RValue& key) const {
  RPosition at = Descend<true>(key);
  return at.Valid() || !at.leaf->next ? at : RPosition{at.leaf->next, 0};
}

bool CDS_Tree::Previous(RPosition& at) const {
  if (at.index > 0) {
    --at.index;
    return true;
  }
  if (!at.leaf->prev) return false;
  at = {at.leaf->prev, at.leaf->prev->count - 1};
  return true;
}

bool CDS_Tree::Next(RPosition& at) const {
  if (at.index + 1 < at.leaf->count) {
    ++at.index;
    return true;
  }
  if (!at.Valid() || !at.leaf->next) return false;
  at = {at.leaf->next, 0};
  return true;
}

CDS_Tree::RPosition CDS_Tree::Insert(RDS_Value key, RDS_Value val) {
  // Not UpperBound: its step to the next leaf could put key there although it lies below the
  // separator in front of that leaf, and a later search would miss it.
  const RPosition at = Descend<true>(key);
  return InsertAt(at, std::move(key), std::move(val));
}

void CDS_Tree::Append(RDS_Value key, RDS_Value val) {
  if (i_numb > 0 && Less(key, i_last->key[static_cast<size_t>(i_last->count - 1)]))
    Insert(std::move(key), std::move(val));
  else
    InsertAt(End(), std::move(key), std::move(val));
}

CDS_Tree::RPosition CDS_Tree::InsertAt(RPosition at, RDS_Value key, RDS_Value val) {
  RLeaf* leaf = at.leaf;
  int32_t index = at.index;
  if (leaf->count == kLeafSize) {
    constexpr int32_t half = kLeafSize / 2;
    auto* right = new RLeaf;
    std::move(leaf->key.begin() + half, leaf->key.end(), right->key.begin());
    std::move(leaf->val.begin() + half, leaf->val.end(), right->val.begin());
    right->count = kLeafSize - half;
    leaf->count = half;
    right->prev = leaf;
    right->next = leaf->next;
    (right->next ? right->next->prev : i_last) = right;
    leaf->next = right;
    InsertChild(leaf, right->key[0], right);
    // An index of exactly 16 stays at the end of the left leaf, because the new key may lie below
    // the separator, a copy of the right leaf's first key. Index 20 becomes 4 on the right.
    if (index > half) {
      leaf = right;
      index -= half;
    }
  }
  const auto k = static_cast<size_t>(index), n = static_cast<size_t>(leaf->count);
  std::move_backward(leaf->key.begin() + k, leaf->key.begin() + n, leaf->key.begin() + n + 1);
  std::move_backward(leaf->val.begin() + k, leaf->val.begin() + n, leaf->val.begin() + n + 1);
  leaf->key[k] = std::move(key);
  leaf->val[k] = std::move(val);
  ++leaf->count;
  ++i_numb;
  return {leaf, index};
}

void CDS_Tree::InsertChild(RNode* child, RValue sep, RNode* node) {
  RInner* parent = child->parent;
  // Only the root has no parent: a new root is put above it, with the old one as its first child.
  if (!parent) {
    parent = new RInner;
    parent->child[0] = child;
    parent->count = 1;
    child->parent = parent;
    i_root = parent;
  }
  int32_t index = IndexOf(parent, child);
  if (parent->count == kInnerSize) {
    // The right half of the children moves to a new node; the separator between the halves goes up.
    constexpr int32_t half = kInnerSize / 2;
    auto* right = new RInner;
    for (int32_t k = half; k < kInnerSize; ++k) {
      RNode* moved = parent->child[static_cast<size_t>(k)];
      right->child[static_cast<size_t>(k - half)] = moved;
      // Later splits and removals go up by parent, so it must follow the move.
      moved->parent = right;
    }
    // Of the 63 separators, sep[0] to sep[30] stay with the left 32 children, sep[31] goes up, and
    // sep[32] to sep[62] serve the right 32.
    std::move(parent->sep.begin() + half, parent->sep.end(), right->sep.begin());
    right->count = kInnerSize - half;
    parent->count = half;
    InsertChild(parent, std::move(parent->sep[half - 1]), right);
    // index is that of child, and node goes behind it: at 31 node becomes the 33rd child on the
    // left; at 32 child is the first on the right and node the second.
    if (index >= half) {
      parent = right;
      index -= half;
    }
  }
  const auto k = static_cast<size_t>(index), n = static_cast<size_t>(parent->count);
  std::move_backward(parent->child.begin() + k + 1, parent->child.begin() + n,
                     parent->child.begin() + n + 1);
  std::move_backward(parent->sep.begin() + k, parent->sep.begin() + n - 1, parent->sep.begin() + n);
  parent->child[k + 1] = node;
  parent->sep[k] = std::move(sep);
  node->parent = parent;
  ++parent->count;
}

void CDS_Tree::Erase(RPosition at) {
  RLeaf* leaf = at.leaf;
  const auto k = static_cast<size_t>(at.index), n = static_cast<size_t>(leaf->count);
  std::move(leaf->key.begin() + k + 1, leaf->key.begin() + n, leaf->key.begin() + k);
  std::move(leaf->val.begin() + k + 1, leaf->val.begin() + n, leaf->val.begin() + k);
  Reset(leaf->key[n - 1]);
  Reset(leaf->val[n - 1]);
  --leaf->count;
  --i_numb;
  // A leaf with pairs left stays, however few. The separators need no change: they are bounds and
  // need not equal a key still present.
  if (leaf->count > 0 || leaf == i_root) return;
  (leaf->prev ? leaf->prev->next : i_first) = leaf->next;
  (leaf->next ? leaf->next->prev : i_last) = leaf->prev;
  RemoveChild(leaf->parent, leaf);
  delete leaf;
  // A root with one child gives way to it.
  while (!i_root->leaf && i_root->count == 1) {
    auto* old = static_cast<RInner*>(i_root);
    i_root = old->child[0];
    // InsertChild knows the root by its null parent.
    i_root->parent = nullptr;
    delete old;
  }
}

// Removes node with the separator beside it; an inner node left without children goes too. The
// root keeps at least one child, since a root with one child is replaced by it.
void CDS_Tree::RemoveChild(RInner* inner, RNode* node) {
  const auto k = static_cast<size_t>(IndexOf(inner, node)), n = static_cast<size_t>(inner->count);
  std::move(inner->child.begin() + k + 1, inner->child.begin() + n, inner->child.begin() + k);
  if (n > 1) {
    // The separator before node goes, or for the first child the one behind it: when child[2] of 4
    // is removed, sep[1] goes and the old sep[2] divides child[1] from child[3].
    const size_t s = k > 0 ? k - 1 : 0;
    std::move(inner->sep.begin() + s + 1, inner->sep.begin() + n - 1, inner->sep.begin() + s);
    Reset(inner->sep[n - 2]);
  }
  --inner->count;
  if (inner->count > 0) return;
  RemoveChild(inner->parent, inner);
  delete inner;
}
