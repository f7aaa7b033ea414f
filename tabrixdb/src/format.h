// The byte format of a catalogue file.
//
// Byte order: every integer is little-endian (16 and 32 bits) unless a row
// says "MSB first". A position is a 32-bit byte offset from the start of the
// disk file; an "end" is the position of the last byte in use, so the next
// record goes to end + 1.
//
// The disk file is a superfile host: a variable-length data file whose records
// hold the member files. Its first 2048 bytes are reserved for its 128-byte
// file header (the rest of them is written as zero); records start at 2048.
//
// File header (128 bytes; the host's at position 0, a member's at its header
// position = member record position + 273):
//
//   off  width  content
//     0    4    physical end (host: grows in steps of the extension size;
//               members: node size - 1)
//     4    4    zero
//     8    4    logical end (host: last byte in use; members: as physical end)
//    12    4    position of the resource anchor record, 0 = none
//    16    4    host: member id counter; data member: its most recently
//               allocated data record; index member: 0
//    20    4    serial number (0)
//    24    4    number of key entries (host: of its free-space index)
//    28    4    root node position, 0 = empty index
//    32    8    zero
//    40    2    format version (129)
//    42    2    node size (host 2048, data members 256, index members
//               sectors * 128 - 18)
//    44    2    fixed record length (0)
//    46    2    extension size
//    48    2    file mode
//    50    2    file mode & 0x06F4
//    52    2    most key bytes in a leaf node
//    54    2    usable bytes of a node (node size - 18)
//    56    1    update flag: 0 closed properly, 255 open for update,
//               99 compacted
//    57    1    key type (bit 2: leading-byte compression, bit 3: padding
//               compression)
//    58    1    duplicates flag
//    59    1    data files 1; indexes bit 4 of the key type
//    60    1    padding byte (space for indexes, 0 for data files)
//    61    1    2
//    62    1    1
//    64    2    file type: 1 index, 2 variable-length data
//    66    2    key length (data files: 12, their free-space key)
//    68    2    number of further index members (0)
//    70    2    member number within the index file (0)
//    72    4    zero
//    76    4    member id (host 0, directory 1, members 2...)
//    80    4    header position (host 0)
//    84    4    host: header position of the member directory
//    92    2    superfile role: 1 host, 2 member, 6 member directory
//    94    2    node size / 4
//    96    2    255
//   other       kept as read; zero in files this handler creates
//
// Record header (18 bytes, every record of the host):
//
//   off  width  content
//     0    2    mark: 0xFAFA in use, 0xFDFD free space of the host,
//               0xFCFC space freed by a member, 0xFEFE resource,
//               0xFBBF free-space index node
//     2    4    total length of the space, header included
//     6    4    data length in use (0 for free space)
//    10    4    member id of the owner (0 = the host)
//    14    4    data member records: the member's previously allocated
//               record (0 for the first); otherwise 0
//
// Resource record (22-byte header, mark 0xFEFE):
//
//   off  width  content
//     0    2    0xFEFE
//     2    4    total length of the space
//     6    4    length of the resource (bytes from 22 on)
//    10    4    member id of the owner
//    14    4    next resource in the file's circular chain
//    18    4    previous resource in the chain
//    22    n    type (4), number (4), name (NUL-terminated), payload
//
// Member record (mark 0xFAFA, owner 0, 383 bytes of data):
//
//   off  width  content
//     0   18    record header
//    18  255    member name, space padded (zero for the member directory)
//   273  128    the member's file header
//
// Index node (node size bytes; a member's node is a host record of its own,
// and node positions point at the node, 18 bytes after the record start):
//
//   off  width  content
//     0    4    next node on the same level (0 = last)
//     4    4    previous node on the same level (0 = first)
//     8    2    number of entries
//    10    2    bytes of entries in use
//    12    4    kept as read (0 in new nodes)
//    16    1    member number within the index file (0)
//    17    1    1 leaf, 0 inner node
//    18  ...    entries in ascending key order
//
// Node entry:
//   pointer (4)      unless this is a leaf of an index with duplicates:
//                    record position in a leaf, child node in an inner node
//   L (1)            key types with bit 2: leading bytes shared with the
//                    previous entry's key in this node (0 in the first entry)
//   P (1)            key types with bit 3: trailing padding bytes left out
//   text             the key's text part without its first L and last P bytes
//   suffix (4)       indexes with duplicates: the key's last 4 bytes (the
//                    record position, MSB first)
// The text part is the whole key, or the key less its suffix in an index with
// duplicates. An inner entry's key is at least the greatest key of its child's
// subtree and less than every key after that subtree (btree.h).
//
// Free-space key (12 bytes, the host's free-space index, key type 0 with
// duplicates): member id (MSB first), total length (MSB first), position of
// the free record (MSB first).
#pragma once

#include <array>
#include <cstdint>

namespace tabrixdb::format {

inline constexpr std::uint32_t kHostReserved = 2048;
inline constexpr std::uint32_t kHeaderSize = 128;
inline constexpr std::uint32_t kRecordHeaderSize = 18;
inline constexpr std::uint32_t kResourceHeaderSize = 22;
inline constexpr std::uint32_t kNodeHeaderSize = 18;
inline constexpr std::uint32_t kMemberNameSize = 255;
inline constexpr std::uint32_t kMemberHeaderOffset = kRecordHeaderSize + kMemberNameSize;  // 273
inline constexpr std::uint32_t kMemberRecordData = kMemberNameSize + kHeaderSize;          // 383
inline constexpr std::uint32_t kAnchorData = 9;  // type 0, number 0, empty name
inline constexpr std::uint32_t kNodeAlignment = 1024;

inline constexpr std::uint16_t kMarkInUse = 0xFAFA;
inline constexpr std::uint16_t kMarkFree = 0xFDFD;
inline constexpr std::uint16_t kMarkMemberFree = 0xFCFC;
inline constexpr std::uint16_t kMarkResource = 0xFEFE;
inline constexpr std::uint16_t kMarkFreeIndexNode = 0xFBBF;

inline constexpr std::uint16_t kVersion = 129;
inline constexpr std::uint16_t kHostNodeSize = 2048;
inline constexpr std::uint16_t kDataNodeSize = 256;
inline constexpr std::uint16_t kHostExtension = 32768;
inline constexpr std::uint16_t kFreeKeyLength = 12;

inline constexpr std::uint16_t kTypeIndex = 1;
inline constexpr std::uint16_t kTypeVariable = 2;

inline constexpr std::uint16_t kRoleOrdinary = 0;
inline constexpr std::uint16_t kRoleHost = 1;
inline constexpr std::uint16_t kRoleMember = 2;
inline constexpr std::uint16_t kRoleDirectory = 6;

inline constexpr std::uint32_t kUpdateFlagOffset = 56;  // in a file header
inline constexpr std::uint8_t kFlagClosed = 0;
inline constexpr std::uint8_t kFlagOpen = 255;
inline constexpr std::uint8_t kFlagCompacted = 99;

inline constexpr std::uint16_t kModeDirectory = 0x1806;
inline constexpr std::uint16_t kModeMemberBit = 0x0002;
inline constexpr std::uint16_t kModeNoResources = 0x0800;
inline constexpr std::uint16_t kModePermanentMask = 0x06F4;

// One file header, decoded. Bytes that the handler does not interpret are kept
// in `raw` and written back as they were.
struct FileHeader {
    std::uint32_t physicalEnd = 0;
    std::uint32_t logicalEnd = 0;
    std::uint32_t resourceAnchor = 0;
    std::uint32_t counter = 0;  // host: member ids; data member: last record
    std::uint32_t serial = 0;
    std::uint32_t numEntries = 0;
    std::uint32_t root = 0;
    std::uint16_t version = kVersion;
    std::uint16_t nodeSize = 0;
    std::uint16_t fixedLength = 0;
    std::uint16_t extensionSize = 0;
    std::uint16_t fileMode = 0;
    std::uint16_t permanentMode = 0;
    std::uint16_t leafCapacity = 0;
    std::uint16_t usable = 0;
    std::uint8_t updateFlag = 0;
    std::uint8_t keyType = 0;
    std::uint8_t duplicates = 0;
    std::uint8_t byte59 = 0;
    std::uint8_t padByte = 0;
    std::uint8_t format61 = 2;
    std::uint8_t format62 = 1;
    std::uint16_t fileType = 0;
    std::uint16_t keyLength = 0;
    std::uint16_t extraMembers = 0;
    std::uint16_t memberNumber = 0;
    std::uint32_t memberId = 0;
    std::uint32_t headerPos = 0;
    std::uint32_t directoryPos = 0;
    std::uint16_t role = 0;
    std::uint16_t nodeQuarter = 0;
    std::uint16_t byte96 = 255;
    std::array<std::uint8_t, kHeaderSize> raw{};

    static FileHeader Decode(const std::uint8_t* bytes);
    void Encode(std::uint8_t* bytes) const;
};

struct RecordHeader {
    std::uint16_t mark = 0;
    std::uint32_t total = 0;
    std::uint32_t dataLength = 0;
    std::uint32_t memberId = 0;
    std::uint32_t link = 0;

    static RecordHeader Decode(const std::uint8_t* bytes);
    void Encode(std::uint8_t* bytes) const;
};

struct ResourceHeader {
    std::uint16_t mark = kMarkResource;
    std::uint32_t total = 0;
    std::uint32_t length = 0;
    std::uint32_t memberId = 0;
    std::uint32_t next = 0;
    std::uint32_t prev = 0;

    static ResourceHeader Decode(const std::uint8_t* bytes);
    void Encode(std::uint8_t* bytes) const;
};

// Leaf capacity rule: most key bytes in a leaf node for an index of the given
// node size, key length, key type and duplicates flag. Returns 0 when a node
// would hold fewer than three entries (such an index cannot exist).
std::uint16_t LeafCapacity(int nodeSize, int keyLength, int keyType, bool duplicates);

// Bytes of one uncompressed entry (L and P bytes included, pointer excluded).
int EntryLength(int keyLength, int keyType);

}  // namespace tabrixdb::format
