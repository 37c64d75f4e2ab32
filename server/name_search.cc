// Finding names in the callbook's name index, stepping through it, and the lists and
// full displays the name dialogue shows.
#include "server/name_search.h"

#include "common/callbook_record.h"
#include "common/name_compare.h"
#include "platform/console.h"
#include "samapi/multiplex/samapi_client.h"
#include "server/callbook_request.h"
#include "server/message_catalogue.h"
#include "server/run_failure.h"
#include "server/station_display.h"

namespace server {

namespace {

constexpr int LIST_PAGE_LINES = 15;
constexpr int SEEN_LIST_ROOM = 20;

std::int32_t seen_values[SEEN_LIST_ROOM];
int seen_count = 0;

using Reply = std::uint8_t[common::SAMAPI_RECORD_REPLY_SIZE];

common::CallbookRecord entry_of(const std::uint8_t* reply) { return common::decode_reply_record(reply); }

bool last_matches(const DialogueState& state, const common::CallbookRecord& entry) {
  return common::compare_name(state.last_name, entry.last_name) == 0;
}

bool both_match(const DialogueState& state, const common::CallbookRecord& entry) {
  return last_matches(state, entry) && common::compare_name(state.first_name, entry.first_name) == 0;
}

bool all_three_match(const DialogueState& state, const common::CallbookRecord& entry) {
  return both_match(state, entry) && common::compare_name(state.initial, entry.middle_initial) == 0;
}

// Reads the entry at name_position into reply; false when the state holds no position,
// which only a damaged state file can give at this point.
bool read_entry_at_position(const DialogueState& state, std::uint8_t* reply, std::uint8_t& status) {
  if (state.name_position < 1) return false;
  status = callbook_request_or_fail(common::make_get_name_entry_request(state.name_position), reply,
                                    common::SAMAPI_RECORD_REPLY_SIZE);
  return true;
}

int step_to(std::uint8_t* reply, std::int32_t new_position) {
  std::int32_t count = record_count();
  require_samapi();
  if (new_position > count) return -1;
  return callbook_request_or_fail(common::make_get_name_entry_request(new_position), reply,
                                  common::SAMAPI_RECORD_REPLY_SIZE);
}

// Steps reply to the next entry of the index. When that entry matches, its position is
// taken and 1 returned; otherwise reply is stepped back and 0 returned; -1 when there is
// no next entry to step to.
int take_next_entry_if(DialogueState& state, std::uint8_t* reply,
                       bool (*matches)(const DialogueState&, const common::CallbookRecord&)) {
  if (next_name_entry(reply) != 0) return -1;
  common::CallbookRecord entry = entry_of(reply);
  if (matches(state, entry)) {
    state.name_position = entry.name_position;
    return 1;
  }
  previous_name_entry(reply);
  return 0;
}

}  // namespace

int next_name_entry(std::uint8_t* reply) {
  std::int32_t position = entry_of(reply).name_position;
  if (position == INT32_MAX) return -1;
  return step_to(reply, position + 1);
}

int previous_name_entry(std::uint8_t* reply) {
  std::int32_t position = entry_of(reply).name_position;
  if (position - 1 < 1) return -1;
  return step_to(reply, position - 1);
}

int seen_list_add(std::int32_t value) {
  if (value == -1) {
    seen_count = 0;
    return 0;
  }
  for (int i = 0; i < seen_count; ++i) {
    if (seen_values[i] == value) return 0;
  }
  // A list prints at most 15 names, so the room is never exhausted; were it, the value
  // would still count as new rather than overwrite memory.
  if (seen_count < SEEN_LIST_ROOM) seen_values[seen_count++] = value;
  return seen_count;
}

int find_last_name(DialogueState& state) {
  Reply reply;
  std::uint8_t status = callbook_request_or_fail(
      common::make_find_name_request(common::SELECTOR_LAST_NAME, state.last_name, ""), reply, sizeof reply);
  common::CallbookRecord entry = entry_of(reply);
  if (last_matches(state, entry)) {
    state.name_position = entry.name_position;
    return 1;
  }
  if (status == 1 && take_next_entry_if(state, reply, last_matches) == 1) return 1;
  // Also after an exact answer whose name the comparison refuses: the nearby-name list
  // then starts from the entry the callbook returned, never from a stale position.
  state.name_position = entry_of(reply).name_position;
  return 0;
}

int find_full_name(DialogueState& state) {
  Reply reply;
  std::uint8_t status = callbook_request_or_fail(
      common::make_find_name_request(common::SELECTOR_LAST_AND_FIRST_NAME, state.last_name, state.first_name), reply,
      sizeof reply);
  common::CallbookRecord entry = entry_of(reply);
  if (status == 0 || both_match(state, entry)) {
    state.name_position = entry.name_position;
    return 1;
  }
  const int next = take_next_entry_if(state, reply, both_match);
  if (next != 0) return next == 1 ? 1 : 0;
  state.name_position = entry_of(reply).name_position;
  return 0;
}

void list_names(DialogueState& state) {
  Reply reply;
  std::uint8_t status = 0;
  if (!read_entry_at_position(state, reply, status)) return;
  seen_list_add(-1);
  common::CallbookRecord entry = entry_of(reply);
  int lines = 0;
  if (state.last_name[0] == '\0') {
    print_message_block(BLOCK_NEARBY_NAMES);
    platform::console_printf("%s\n", entry.last_name);
    seen_list_add(entry.name_group);
    lines = 1;
    while (lines < LIST_PAGE_LINES && next_name_entry(reply) == 0) {
      entry = entry_of(reply);
      if (seen_list_add(entry.name_group) != 0) {
        platform::console_printf("%s\n", entry.last_name);
        ++lines;
      }
    }
    return;
  }
  bool by_first_name = state.first_name[0] != '\0';
  print_message_block(by_first_name ? BLOCK_STATIONS_OF_FULL_NAME : BLOCK_STATIONS_OF_LAST_NAME);
  auto matches = [&](const common::CallbookRecord& e) {
    return by_first_name ? both_match(state, e) : last_matches(state, e);
  };
  if (matches(entry)) {
    show_list_line(entry);
    ++lines;
  }
  while (lines < LIST_PAGE_LINES && next_name_entry(reply) == 0) {
    entry = entry_of(reply);
    if (!matches(entry)) break;
    show_list_line(entry);
    ++lines;
  }
}

int show_initial_matches(ReleaseStamp& release_stamp, DialogueState& state) {
  Reply reply;
  std::uint8_t status = 0;
  if (!read_entry_at_position(state, reply, status)) return 0;
  while (status == 0) {
    common::CallbookRecord entry = entry_of(reply);
    int by_initial = common::compare_name(state.initial, entry.middle_initial);
    if (common::compare_name(state.last_name, entry.last_name) < 0 ||
        common::compare_name(state.first_name, entry.first_name) < 0 || by_initial < 0) {
      state.initial[0] = '\0';
      list_names(state);
      return 0;
    }
    if (by_initial > 0) {
      status = static_cast<std::uint8_t>(next_name_entry(reply) == 0 ? 0 : 1);
      continue;
    }
    show_record(release_stamp, entry);
    while (next_name_entry(reply) == 0) {
      entry = entry_of(reply);
      if (!all_three_match(state, entry)) break;
      show_record(release_stamp, entry);
    }
    return 1;
  }
  return 0;
}

}  // namespace server
