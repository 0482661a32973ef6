#pragma once
// The ordered pairs of a map: a B+ tree whose leaves hold up to kLeafSize keys and values in key
// order (by DS_Compare), linked both ways, under inner nodes whose separators split their
// children: every key of a child lies at or below the separator behind it and at or above the one
// before it. Equal keys keep the order of adding. Each operation descends the tree once; a leaf
// left empty is removed, so the height stays logarithmic in the number of pairs ever added.
#include <array>
#include <cstdint>

#include "code/Code_Main.h"
#include "functions/Support_DS_Value.h"

class CDS_Tree {
 public:
  static constexpr int32_t kLeafSize = 32;
  static constexpr int32_t kInnerSize = 64;

  struct RInner;
  struct RNode {
    explicit RNode(bool is_leaf) : leaf(is_leaf) {}
    RInner* parent = nullptr;
    int32_t count = 0;  // pairs of a leaf, children of an inner node
    bool leaf;
  };
  struct RLeaf : RNode {
    RLeaf() : RNode(true) {}
    RLeaf* prev = nullptr;
    RLeaf* next = nullptr;
    std::array<RDS_Value, kLeafSize> key;
    std::array<RDS_Value, kLeafSize> val;
  };
  struct RInner : RNode {
    RInner() : RNode(false) {}
    std::array<RValue, kInnerSize - 1> sep;  // sep[k] stands between child[k] and child[k + 1]
    std::array<RNode*, kInnerSize> child{};
  };
  // A pair, or past the last pair when index is the leaf's count.
  struct RPosition {
    RLeaf* leaf;
    int32_t index;
    bool Valid() const { return index < leaf->count; }
    const RValue& Key() const { return leaf->key[static_cast<size_t>(index)]; }
    RDS_Value& Val() const { return leaf->val[static_cast<size_t>(index)]; }
  };

  CDS_Tree();
  ~CDS_Tree();
  CDS_Tree(const CDS_Tree&) = delete;
  CDS_Tree& operator=(const CDS_Tree&) = delete;

  int32_t Size() const { return i_numb; }
  void Clear();
  void Assign(const CDS_Tree& data);  // a copy of data's pairs in their order

  RPosition Insert(RDS_Value key, RDS_Value val);  // behind the keys equal to key; where it went
  // Behind the last pair when key is not below its key, else as Insert.
  void Append(RDS_Value key, RDS_Value val);
  void Erase(RPosition at);  // at must be valid

  RPosition LowerBound(const RValue& key) const;  // the first key not below key
  RPosition UpperBound(const RValue& key) const;  // the first key above key
  RPosition First() const { return {i_first, 0}; }
  RPosition End() const { return {i_last, i_last->count}; }
  // The pair before at (false when at is the first), and the pair behind it (false when at is the
  // last or the end).
  bool Previous(RPosition& at) const;
  bool Next(RPosition& at) const;
  const RLeaf* FirstLeaf() const { return i_first; }
  RLeaf* FirstLeaf() { return i_first; }

 private:
  template <bool upper>
  RPosition Descend(const RValue& key) const;
  RPosition InsertAt(RPosition at, RDS_Value key, RDS_Value val);
  // Puts node behind child into child's parent, split or made as needed.
  void InsertChild(RNode* child, RValue sep, RNode* node);
  void RemoveChild(RInner* inner, RNode* node);
  static void Free(RNode* node);

  RNode* i_root;
  RLeaf* i_first;  // the leftmost and rightmost leaves
  RLeaf* i_last;
  int32_t i_numb = 0;
};
