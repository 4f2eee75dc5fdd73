-- How many relayed connections one club computer may hold open at once: the
-- relay's descriptors are the desk's own, and a computer that opens
-- connections without end must not take them from everybody else.

INSERT INTO registrydefaults (key, value) VALUES ('RelayConnectionsPerComputer', '64');
INSERT INTO registry (key, value) VALUES ('RelayConnectionsPerComputer', '64')
ON CONFLICT (key) DO NOTHING;
GO
