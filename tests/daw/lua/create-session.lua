-- Creates the test's session: 48 kHz, one stereo track named "Programme", files written as
-- 32-bit float WAV, and no region fades (Ardour would otherwise fade the region in and out
-- over 64 samples). The test program then puts the programme on the track.

local cfg = dofile (arg[1])
local common = dofile (cfg.lua_dir .. "/common.lua")

create_session (cfg.session_dir, cfg.session_name, 48000)
assert (Session ~= nil, "Ardour could not create the session")

Session:cfg ():set_native_file_data_format (ARDOUR.SampleFormat.Float)
Session:cfg ():set_native_file_header_format (ARDOUR.HeaderFormat.WAVE)
Session:cfg ():set_use_region_fades (false)

local tracks = Session:new_audio_track (2, 2, nil, 1, "Programme", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert (tracks:size () == 1, "Ardour could not add the track")

common.report ("rate", Session:nominal_sample_rate ())
-- Ardour keeps audio time in "superclock" ticks; the session file is written in them.
common.report ("superclock", Temporal.superclock_ticks_per_second ())
Session:save_state ("", false, false, false, false, false)
close_session ()
common.report ("created", 1)
