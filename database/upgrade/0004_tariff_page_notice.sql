-- The tariff page reads whether its notice was turned off.

INSERT INTO registrydefaults (key, value) VALUES ('dontshowInputInTarifs', '0');
INSERT INTO registry (key, value) VALUES ('dontshowInputInTarifs', '0')
ON CONFLICT (key) DO NOTHING;
GO
