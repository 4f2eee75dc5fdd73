-- How many computers the desk loads is the club's own setting: a large club raises it, and the
-- desk no longer stops at a number fixed in the program.

INSERT INTO registrydefaults (key, value) VALUES ('MaxComputers', '100');
INSERT INTO registry (key, value) VALUES ('MaxComputers', '100')
ON CONFLICT (key) DO NOTHING;
GO
