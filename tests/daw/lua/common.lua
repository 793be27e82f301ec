-- Helpers shared by the Ardour test's scripts. Every result is one line "AMBREL <key> <value>"
-- appended to the file AMBREL_RESULTS names, which the test program reads. Not standard
-- output: Ardour's threads write their messages into the same pipe meanwhile, and one of them
-- can land in the middle of a result's line.

local M = {}

local results_file = assert (os.getenv ("AMBREL_RESULTS"), "AMBREL_RESULTS names no results file")

function M.report (key, value)
	local line = "AMBREL " .. key .. " " .. tostring (value)
	local results = assert (io.open (results_file, "a"))
	results:write (line, "\n")
	results:close ()
	-- Also in Ardour's output, to read beside its own messages when a step fails.
	print (line)
end

-- The plug-in's own parameters by display name. A name that appears twice (VST3 adds a
-- "Bypass" of its own after the plug-in's six) maps to the first, the plug-in's.
function M.controls (proc)
	local automatable = proc:to_automatable ()
	local found = {}
	local order = {}

	for param in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (param, false)

		if not control:isnil () then
			local label = control:desc ().label
			local key = string.format ("%d:%d", param:type (), param:id ())
			table.insert (order, { label = label, control = control, key = key, id = param:id () })
		end
	end

	table.sort (order, function (a, b) return a.id < b.id end)

	for _, entry in ipairs (order) do
		if found[entry.label] == nil then
			found[entry.label] = entry.control
		end
	end

	return found
end

-- What Ardour shows for each parameter the test names.
function M.report_values (prefix, proc, names)
	local controls = M.controls (proc)

	for _, name in ipairs (names) do
		local control = controls[name]

		if control == nil then
			M.report (prefix .. "." .. name:gsub (" ", "_"), "missing")
		else
			M.report (prefix .. "." .. name:gsub (" ", "_"), string.format ("%.9g", control:get_value ()))
		end
	end
end

-- Lets the engine run a number of process cycles, in which the plug-in exchanges its
-- messages with Ardour.
function M.let_run (cycles)
	for _ = 1, cycles do
		ARDOUR.LuaAPI.wait_for_process_callback (1, 1000)
	end
	ARDOUR.LuaAPI.usleep (100000)
end

function M.bounce (track, route, frames, name)
	local region = track:bounce_range (0, frames, ARDOUR.InterThreadInfo (), route:main_outs (), false, name)
	assert (not region:isnil (), "bouncing " .. name .. " failed")

	for channel = 0, 1 do
		M.report (name .. ".file" .. channel, region:source (channel):to_filesource ():path ())
	end
	M.report (name .. ".length", region:length ():samples ())
end

-- Loads the saved session and returns the track that holds the programme.
function M.open_programme (cfg)
	load_session (cfg.session_dir, cfg.session_name)
	assert (Session ~= nil, "Ardour could not load the session")

	local route = Session:route_by_name ("Programme")
	assert (not route:isnil (), "no track named Programme")
	return route
end

function M.plugin_on (route)
	local proc = route:nth_plugin (0)
	assert (not proc:isnil (), "the track has no plug-in")
	return proc
end

return M
